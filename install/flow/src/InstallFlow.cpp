/*
 * Runs the wizard's installation flow as a state machine: each window event or prompt answer
 * returns a FlowDecision for the caller to apply, and the flow itself never draws. A run is
 * Prepared by RequestInstall, passes through the connectivity check or goes straight to a queued
 * "install" notification, becomes Running when OnInstallNotify starts the pipeline, and ends
 * Installed, Idle or Left. Texts come from the language table with built-in fallbacks, resolved
 * through Text. Finishing and starting the product each happen at most once per success, guarded
 * by flags that are set before any call that pumps messages.
 */
#include "flow/InstallFlow.h"

#include <utility>

#include "analytics/installer/InstallEventReporter.h"
#include "analytics/installer/InstallerAnalytics.h"
#include "app/settings/InstallRecords.h"
#include "app/settings/InstallerSettings.h"
#include "flow/InstallFolders.h"
#include "flow/ProgressText.h"
#include "install/CDownloadInstaller.h"
#include "platform/Shell.h"
#include "platform/Time.h"
#include "utils/Network.h"

namespace quibex {

namespace {

// Pairs a control name with the name its click is reported under.
struct ClickName {
    std::wstring_view control;
    const wchar_t* report;
};

constexpr ClickName kClickNames[] = {
    {L"defaultInstallBtn", L"立即安装"},
    {L"customeBtn", L"自定义安装"},
    {L"customeInstallBtn", L"自定义安装_立即安装"},
    {L"openProduceBtn", L"立即体验"},
};

constexpr wchar_t kProductExeName[] = L"Quibex.exe";
// Values of the facts' startupStyle: 1 starts the product from FinishInstall, 2 only from
// StartProductOnRequest.
constexpr int32_t kStartupWhenInstalled = 1;
constexpr int32_t kStartupOnRequest = 2;

}  // namespace

// The language texts for the progress label are resolved here, once; a later change of the table
// does not reach them.
InstallFlow::InstallFlow(DownloadEventCallback forward, FlowOptions options)
    : options_(std::move(options)),
      progress_(InstallerSettings::Instance().DownloadScale),
      rights_(QueryAdminRights()),
      abGroup_(kInstallerAbGroup) {
    // A clock given in the options, as tests do, is kept; otherwise the system tick count is used.
    if (!options_.clockMs) {
        options_.clockMs = [] { return platform::TickCount64(); };
    }
    // A caller-supplied not-enough-space text wins over the language table.
    if (options_.notEnoughSpaceText.empty()) {
        options_.notEnoughSpaceText = Text(kNotEnoughSpaceTextId, kNotEnoughSpaceFallbackText);
    }
    progress_.SetFormats(ProgressFormats{
        Text(kProgressTextPatientId, kProgressTextPatient),
        Text(kProgressTextLongId, kProgressTextLong),
        Text(kProgressTextInitialId, kProgressTextInitial),
    });
    reporter_ = std::make_unique<InstallEventReporter>(InstallerSettings::Instance().GetAbGroup());
    pipeline_ =
        std::make_unique<CDownloadInstaller>(std::move(forward), L"", L"", L"", true, true, true);
    // Fills earlierFolder_ and earlierUninstaller_, which then decide the opening prompt, the
    // default folder and which uninstaller the pipeline removes.
    ReadInstallRecord(earlierFolder_, earlierUninstaller_);
}

InstallFlow::~InstallFlow() = default;

// With no earlier installation there is nothing to show. With InsNew it reinstalls over the
// earlier folder at once with both shortcuts, skipping the running-product check here;
// RequestInstall makes its own. Otherwise a running product closes the window after its prompt,
// and the tip's answer comes back through OnEarlierInstallationAnswer.
FlowDecision InstallFlow::OnWindowReady() {
    FlowDecision decision;
    if (!earlierInstallationFound()) {
        return decision;
    }
    const bool insNew = InstallerSettings::Instance().InsNew;
    if (!insNew && IsProcessNameRunning(kProductExeName)) {
        decision.prompt = ProductRunningPrompt();
        decision.closeWindow = true;
        return decision;
    }
    if (insNew) {
        return RequestInstall(earlierFolder_, true, true);
    }
    decision.prompt = Prompt{PromptWindow::InstalledPathTip, L"", L""};
    return decision;
}

FlowDecision InstallFlow::OnEarlierInstallationAnswer(int answer) {
    constexpr int kInstallNewest = 0;
    constexpr int kOpenInstalled = 1;
    // 0 reinstalls into the earlier folder; 1 opens the installed product; any other answer only
    // closes.
    if (answer == kInstallNewest) {
        return RequestInstall(earlierFolder_, true, true);
    }
    if (answer == kOpenInstalled) {
        facts_.productExePath = earlierFolder_ + L"\\" + kProductExeName;
        // The result of the open is dropped: the window closes either way.
        static_cast<void>(platform::ShellOpen(facts_.productExePath, L"", earlierFolder_));
    }
    FlowDecision decision;
    decision.closeWindow = true;
    return decision;
}

std::wstring InstallFlow::DefaultFolder() {
    // Rights are queried again on each call, so the folder and the later pipeline options follow
    // the current admin rights.
    rights_ = QueryAdminRights();
    return DefaultInstallDir(earlierFolder_, earlierUninstaller_, rights_);
}

std::wstring InstallFlow::CustomFolder(const std::wstring& editText) {
    return CustomInstallFolder(DefaultFolder(), editText);
}

FlowDecision InstallFlow::RequestInstall(const std::wstring& folder, bool desktopShortcut,
                                         bool quickStartShortcut,
                                         const std::wstring& languageCode) {
    FlowDecision decision;
    // Ignored while a run is prepared or running, after a success, and once EndPipeline has
    // dropped the pipeline.
    if (busy() || state_ == State::Installed || !pipeline_) {
        return decision;
    }
    const InstallerSettings& settings = InstallerSettings::Instance();
    switch (CheckInstallStart(folder, settings.InsNew)) {
        case InstallRefusal::UninstallerCopyRunning:
            decision.prompt = ProductRunningPrompt();
            // Closes only when there is an earlier installation to go back to; otherwise the
            // wizard stays open.
            decision.closeWindow = earlierInstallationFound();
            return decision;
        case InstallRefusal::ProductRunning:
            decision.prompt = ProductRunningPrompt();
            decision.closeWindow = true;
            return decision;
        case InstallRefusal::InvalidFolder:
            decision.prompt =
                Prompt{PromptWindow::MessageBox2, Text(kPromptCaptionTextId, kPromptCaption),
                       Text(kInvalidFolderTextId, kInvalidFolderText)};
            // GiveUpNow reaches OnInstallNotify while the state is not Prepared, which only
            // re-enables the custom install button.
            decision.install = InstallNotification::GiveUpNow;
            return decision;
        case InstallRefusal::NotEnoughSpace:
            decision.prompt =
                Prompt{PromptWindow::MessageBox2, Text(kPromptCaptionTextId, kPromptCaption),
                       options_.notEnoughSpaceText};
            decision.install = InstallNotification::GiveUpNow;
            return decision;
        case InstallRefusal::None:
            break;
    }
    facts_.folder = folder;
    // Must come before SetOptions, which is handed the result.
    uninstallerToRemove_ = EarlierUninstallerToRemove(earlierFolder_, earlierUninstaller_, folder);
    pipeline_->SetOptions(settings.DownloadUrl, uninstallerToRemove_, folder, desktopShortcut,
                          quickStartShortcut, rights_.consoleUserIsAdmin, rights_.processIsAdmin,
                          languageCode);
    // Prepared is the state OnConnectivityResult and OnInstallNotify require before acting.
    state_ = State::Prepared;
    decision.enableCustomInstall = false;
    // With IsCheckNet the result returns through OnConnectivityResult; otherwise the go-ahead is
    // queued at once.
    if (settings.IsCheckNet) {
        decision.runConnectivityCheck = true;
    } else {
        decision.install = InstallNotification::GoAheadQueued;
    }
    return decision;
}

FlowDecision InstallFlow::OnConnectivityResult(uint32_t connectivity) {
    FlowDecision decision;
    // A result that arrives outside a prepared run does nothing.
    if (state_ != State::Prepared) {
        return decision;
    }
    if (Utils::NetworkReason(connectivity) != Utils::kNetworkReasonConnected) {
        decision.prompt =
            Prompt{PromptWindow::MessageBox2, Text(kPromptCaptionTextId, kPromptCaption),
                   Text(kNoNetworkTextId, kNoNetworkText)};
        // GiveUpNow then brings OnInstallNotify(false), which returns the state to Idle.
        decision.install = InstallNotification::GiveUpNow;
    } else {
        decision.install = InstallNotification::GoAheadNow;
    }
    return decision;
}

FlowDecision InstallFlow::OnInstallNotify(bool goAhead, int shownPage) {
    FlowDecision decision;
    // Set on every path, stale notifications included, so the custom install button never stays
    // disabled.
    decision.enableCustomInstall = true;
    if (state_ != State::Prepared) {
        return decision;
    }
    if (!goAhead) {
        state_ = State::Idle;
        return decision;
    }
    // Remembered for the network prompt's retry and for a failed removal, which return to this
    // page.
    startPage_ = shownPage;
    decision.page = kProgressPage;
    if (options_.reportsWizardViews) {
        ReportView({{kAbPropertyKey, abGroup_}});
    }
    state_ = State::Running;
    // Per-run flags are cleared before Start so the new run's events meet no leftovers; progress_
    // is not reset, and its smoothed value carries over.
    runDecided_ = false;
    downloading_ = false;
    downloadedFraction_ = 0.0;
    productOpened_ = false;
    verdict_.reset();
    pipeline_->Start();
    return decision;
}

FlowDecision InstallFlow::OnNetworkPromptAnswer(int answer, const CustomPageChoices& customPage) {
    constexpr int kRetry = 0;
    constexpr int kLater = 1;
    FlowDecision decision;
    if (answer == kRetry) {
        // A retry reads the page the run started from: the custom page gives its folder text,
        // shortcuts and language; any other gives the default folder with both shortcuts and the
        // chosen language.
        if (startPage_ == kCustomPage) {
            decision =
                RequestInstall(CustomFolder(customPage.folderText), customPage.desktopShortcut,
                               customPage.quickStartShortcut, customPage.languageCode);
        } else {
            decision = RequestInstall(DefaultFolder(), true, true, customPage.languageCode);
        }
    } else if (answer == kLater && earlierInstallationFound()) {
        decision.closeWindow = true;
    }
    // Set after the retry's decision, so the wizard returns to the run's start page in every case.
    decision.page = startPage_;
    return decision;
}

FinishOutcome InstallFlow::FinishInstall(const std::function<void()>& beforeProductStart) {
    FinishOutcome outcome;
    // Only a success event arms finishPending_; without one the outcome stays at its defaults.
    if (!finishPending_) {
        return outcome;
    }
    // Cleared first: the product start pumps messages, and a 2003 handled
    // in there must not finish again.
    finishPending_ = false;
    WriteFinishRecords(facts_);
    outcome.recorded = true;
    outcome.folder = facts_.folder;
    outcome.productExePath = facts_.productExePath;
    if (facts_.startupStyle == kStartupWhenInstalled) {
        outcome.productStartWanted = true;
        outcome.productStarted = OpenProductOnce(beforeProductStart);
    }
    // A delay of 0 leaves the outcome's default delay in place.
    if (facts_.bringToFrontDelay != 0) {
        outcome.bringToFrontDelay = facts_.bringToFrontDelay;
    }
    if (facts_.closeDelay != 0) {
        outcome.closeDelay = facts_.closeDelay;
    }
    return outcome;
}

bool InstallFlow::StartProductOnRequest(const std::function<void()>& beforeProductStart) {
    // Style 1 already started the product in FinishInstall; OpenProductOnce stops a second start
    // in any case.
    if (facts_.startupStyle != kStartupOnRequest) {
        return false;
    }
    return OpenProductOnce(beforeProductStart);
}

bool InstallFlow::OpenProductOnce(const std::function<void()>& beforeProductStart) {
    if (productOpened_) {
        return false;
    }
    // Set first: the product start pumps messages, and a second click
    // handled in there must find the product already on its way.
    productOpened_ = true;
    return RunProduct(facts_, beforeProductStart);
}

FlowDecision InstallFlow::OnCloseButton(int shownPage) {
    FlowDecision decision;
    // The finished page closes at once; on the progress page past the download a run cannot be
    // left; everything else asks through the exit tip, answered in OnExitAnswer.
    if (shownPage == kFinishedPage) {
        decision.closeWindow = true;
    } else if (shownPage == kProgressPage && state_ == State::Running && !downloading_) {
        decision.prompt = InstallingStaysPrompt();
    } else {
        decision.prompt = Prompt{PromptWindow::ExitTip, L"", L""};
    }
    return decision;
}

FlowDecision InstallFlow::OnExitAnswer(int answer) {
    constexpr int kYes = 0;
    FlowDecision decision;
    if (answer != kYes) {
        return decision;
    }
    // Outside a run, yes closes directly.
    if (state_ == State::Running) {
        // Only a download can be left; a removal or the child installer runs on.
        if (!pipeline_ || !pipeline_->Leave()) {
            decision.prompt = InstallingStaysPrompt();
            return decision;
        }
        state_ = State::Left;
        // Reports the downloaded share truncated, e.g. a fraction of 0.426 gives 42.
        reporter_->OnUserLeft(PercentOf(downloadedFraction_));
    }
    decision.closeWindow = true;
    return decision;
}

void InstallFlow::OnLauncherMessage() {
    reporter_->OnLauncherMessage();
}

void InstallFlow::ReportButtonClick(std::wstring_view controlName) {
    // An install button clicked while an installation is prepared (the
    // connectivity check runs) does nothing, so it is no click to report.
    if (busy() && (controlName == L"defaultInstallBtn" || controlName == L"customeInstallBtn")) {
        return;
    }
    // Only listed controls are reported; any other name reports nothing.
    for (const ClickName& click : kClickNames) {
        if (click.control == controlName) {
            ReportClick(click.report, {{kAbPropertyKey, abGroup_}});
        }
    }
}

std::wstring InstallFlow::PackagePath() const {
    return pipeline_ ? pipeline_->PackagePath() : std::wstring();
}

void InstallFlow::EndPipeline() {
    // Afterwards RequestInstall does nothing, PackagePath is empty, and leaving a running run gets
    // the installing-stays prompt.
    pipeline_.reset();
}

std::wstring InstallFlow::Text(int id, const wchar_t* builtIn) const {
    return LanguageTextOr(options_.languageText, id, builtIn);
}

Prompt InstallFlow::ProductRunningPrompt() const {
    return {PromptWindow::MessageBox1, Text(kPromptCaptionTextId, kPromptCaption),
            Text(kProductRunningTextId, kProductRunningText)};
}

Prompt InstallFlow::InstallingStaysPrompt() const {
    return {PromptWindow::MessageBox2, Text(kPromptCaptionTextId, kPromptCaption),
            Text(kInstallingStaysTextId, kInstallingStaysText)};
}

}  // namespace quibex
