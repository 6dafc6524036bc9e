// What each pipeline event means for the wizard.
#include "analytics/installer/InstallEventReporter.h"
#include "app/settings/InstallRecords.h"
#include "app/settings/InstallerSettings.h"
#include "download/DownloadEvent.h"
#include "flow/InstallFlow.h"
#include "install/CDownloadInstaller.h"
#include "install/InstallEvents.h"
#include "install/PackageFolderProbe.h"

namespace quibex {

namespace {

constexpr wchar_t kMessageCaption[] = L"消息";
constexpr int kMessageCaptionTextId = 136;
constexpr wchar_t kInstallFailedText[] = L"安装失败";
constexpr int kInstallFailedTextId = 137;

constexpr wchar_t kCurlDigestRefuted[] = L"curl文件md5校验失败";
constexpr wchar_t kMtCurlDigestRefuted[] = L"mtcurl文件md5校验失败";

// Measures connectivity at the moment of failure; connectivity starts at 0, so an unfilled value
// reports as 0.
DownloadFailureFacts FactsOfDownloadFailure(const PackageFolderFacts& folder) {
    uint32_t connectivity = 0;
    static_cast<void>(CheckInternet(&connectivity));
    DownloadFailureFacts facts;
    facts.freeGiB = folder.freeGiB;
    facts.writable = folder.writable;
    facts.networkCode = static_cast<int32_t>(connectivity);
    return facts;
}

}  // namespace

// 0 until DL_CODE_START has been seen. For a start at 10000 ms and a clock of 75000 ms it gives
// 65000, past the 60000 ms patience mark.
uint64_t InstallFlow::MsSinceDownloadStart() const {
    if (!downloadStartMs_) {
        return 0;
    }
    return options_.clockMs() - *downloadStartMs_;
}

void InstallFlow::ReportEvent(int code, double value, const std::wstring& text) {
    DownloadFailureFacts failureFacts;
    // The folder is probed before reporting; it is kept for classification only when there is a
    // package path, otherwise the folder rules see no facts.
    if (code == DL_CODE_FAIL) {
        const std::wstring packagePath = PackagePath();
        const PackageFolderFacts folder = ProbePackageFolder(packagePath);
        failureFacts = FactsOfDownloadFailure(folder);
        downloadFailureFolder_ = packagePath.empty() ? std::nullopt : std::optional(folder);
    }
    const bool startReportedBefore = reporter_->downloaderStartReported();
    reporter_->OnEvent(code, value, text, failureFacts);
    // The A/B group is read again once, on the event that first marks the downloader start as
    // reported; later clicks and views carry the new group.
    if (!startReportedBefore && reporter_->downloaderStartReported()) {
        abGroup_ = InstallerSettings::Instance().GetAbGroup();
    }
}

FlowDecision InstallFlow::OnPipelineEvent(int code, double value, const std::wstring& text) {
    if (state_ == State::Left) {
        return {};  // the user left: nothing more is reported, shown or recorded
    }
    // Stage, report, facts and run flags are updated before the verdict check, so events after a
    // verdict are still reported and recorded but change nothing shown. ReportEvent must come
    // before OnDownloadFailed because it fills downloadFailureFolder_, and FollowDownloadRun
    // because it sets the digest flag.
    FollowDownloadStage(code, value);
    ReportEvent(code, value, text);
    facts_.Take(code, value, text);
    FollowDownloadRun(code, text);
    FlowDecision decision;
    if (runDecided_) {
        return decision;  // the run's verdict is in: reported only
    }
    switch (code) {
        case DL_CODE_START:
            downloadStartMs_ = options_.clockMs();
            break;
        case DL_CODE_PROGRESS:
            decision.progress = progress_.OnDownloadProgress(value, MsSinceDownloadStart());
            break;
        case DL_CODE_FAIL:
            return OnDownloadFailed(value);
        case IST_CODE_START:
            // The set ini goes into the chosen folder as soon as the child installer starts.
            WriteSetIni(facts_.folder);
            break;
        case IST_CODE_PROGRESS:
            decision.progress = progress_.OnInstallProgress(value, MsSinceDownloadStart());
            break;
        case IST_CODE_SUCCESS:
            // Decide returns an empty decision, which is then filled; finishPending_ allows
            // exactly one FinishInstall.
            decision = Decide(RunVerdict::Installed);
            decision.progress = progress_.OnInstalled(MsSinceDownloadStart());
            decision.showProductName = true;
            decision.page = kFinishedPage;
            decision.finish = true;
            finishPending_ = true;
            break;
        case IST_CODE_FAIL:
            return OnInstallFailed(text);
        case IST_CODE_MESSAGE:
            // The installer's message is shown, and the run goes on.
            decision.prompt = Prompt{PromptWindow::MessageBox1,
                                     Text(kMessageCaptionTextId, kMessageCaption), text};
            break;
        case UNIST_CODE_FAIL:
        case UNIST_CODE_ERROR:
            return OnRemovalFailed();
        default:
            break;
    }
    return decision;
}

FlowDecision InstallFlow::Decide(RunVerdict verdict) {
    // runDecided_ keeps later events of the run from showing anything; any verdict but Installed
    // returns to Idle so a new RequestInstall is accepted.
    runDecided_ = true;
    verdict_ = verdict;
    state_ = verdict == RunVerdict::Installed ? State::Installed : State::Idle;
    return {};
}

void InstallFlow::FollowDownloadStage(int code, double value) {
    switch (code) {
        case DL_CODE_START:
            // downloading_ holds only between the download start and its success, failure or the
            // installer start; OnCloseButton relies on it.
            downloading_ = true;
            break;
        case DL_CODE_PROGRESS:
            downloadedFraction_ = ClampedFraction(value);
            break;
        case DL_CODE_SUCCESS:
        case DL_CODE_FAIL:
        case IST_CODE_START:
            downloading_ = false;
            break;
        default:
            break;
    }
}

void InstallFlow::FollowDownloadRun(int code, const std::wstring& text) {
    if (code == DL_CODE_START) {
        // Cleared on each download start, so only refutations of the current download count; the
        // reason text must match one of the two texts exactly.
        digestRefutedInRun_ = false;
    } else if (code == DL_CODE_REASON &&
               (text == kCurlDigestRefuted || text == kMtCurlDigestRefuted)) {
        digestRefutedInRun_ = true;
    }
}

FlowDecision InstallFlow::OnDownloadFailed(double value) {
    FlowDecision decision = Decide(RunVerdict::DownloadFailed);
    DownloadFailureEvidence evidence;
    evidence.failureValue = value;
    evidence.digestRefutedInRun = digestRefutedInRun_;
    evidence.folder = downloadFailureFolder_;
    evidence.transfer = pipeline_ ? pipeline_->LastDownloadFailure() : TransferFailure{};
    // Kept in downloadFailureCause_ for later reads; an Unknown cause gives the prompt no text.
    downloadFailureCause_ = ClassifyDownloadFailure(evidence);
    // The page follows the answer (OnNetworkPromptAnswer); the buttons stay.
    decision.prompt =
        Prompt{PromptWindow::NetworkTip, L"",
               DownloadFailureText(downloadFailureCause_, evidence.transfer.httpStatus,
                                   options_.languageText)};
    return decision;
}

FlowDecision InstallFlow::OnInstallFailed(const std::wstring& text) {
    FlowDecision decision = Decide(RunVerdict::InstallFailed);
    decision.prompt = Prompt{PromptWindow::MessageBox2, Text(kPromptCaptionTextId, kPromptCaption),
                             text.empty() ? Text(kInstallFailedTextId, kInstallFailedText) : text};
    ProgressDisplay reset;
    if (progress_.ResetAfterInstallFailure(reset)) {
        decision.progress = reset;
    }
    decision.page = kStartPage;
    return decision;
}

FlowDecision InstallFlow::OnRemovalFailed() {
    FlowDecision decision = Decide(RunVerdict::EarlierNotRemoved);
    decision.prompt = ProductRunningPrompt();
    decision.page = startPage_;
    // Closes only when an earlier installation can still be used.
    decision.closeWindow = earlierInstallationFound();
    return decision;
}

}  // namespace quibex
