#pragma once
// The installation flow of the wizard without its window: the default and
// custom folders, the install button's checks, the connectivity answer,
// the start of the pipeline, what each pipeline event means (analytics
// report first, then progress, facts, prompts, pages and the finish), the
// answers to the network prompt and the verdict of a run.
//
// Rules the flow keeps whoever drives it:
// - One installation is prepared or running at a time; install requests
//   and "install" notifications in that state are ignored.
// - The first deciding event of a run (1004, 2003, 2004, 5004, 5005) moves
//   the wizard and fixes the run's verdict; every later event of that run
//   is reported to analytics and nothing else.
// - A run finishes (record, "set.ini", product start) at most once.
//
// Owns the orchestrator. Created, called and destroyed on the main thread;
// the `forward` callback runs on the pipeline's workers and must only hand
// the event over to the main thread (the window posts WM_INSTALLER_EVENT),
// which then calls OnPipelineEvent in posting order.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "download/DownloadEvent.h"
#include "flow/DownloadFailureCause.h"
#include "flow/FlowDecision.h"
#include "flow/ProgressModel.h"
#include "install/InstallPreparation.h"
#include "install/InstallationFacts.h"

class CDownloadInstaller;
class InstallEventReporter;

namespace quibex {

// How a run ended; the numbers are the unattended mode's exit statuses.
enum class RunVerdict {
    Installed = 0,          // 2003
    DownloadFailed = 1,     // 1004
    InstallFailed = 2,      // 2004
    EarlierNotRemoved = 3,  // 5004, 5005
};

struct FlowOptions {
    // The wizard's own reports (the view "安装中"); the unattended mode shows no page.
    bool reportsWizardViews = true;
    // Milliseconds of a steady clock, for the time since the download started.
    std::function<uint64_t()> clockMs;
    // Language text 104; the flow's own wording when no table gives one.
    std::wstring notEnoughSpaceText;
    // The language table's texts by id (prompts, progress formats, the
    // download failure's causes); none: the flow's own wording.
    LanguageTextLookup languageText;
};

// Why the installing page stays when asked to close after the download.
inline constexpr wchar_t kInstallingStaysText[] =
    L"正在安装Quibex，请等待安装完成，安装中途不能退出";
inline constexpr int kInstallingStaysTextId = 138;

// The custom-options page as the network prompt's retry needs it.
struct CustomPageChoices {
    std::wstring folderText;  // installDirEdit
    bool desktopShortcut = true;
    bool quickStartShortcut = true;
    std::wstring languageCode;
};

class InstallFlow {
public:
    // Reads the installation record and the settings (read-only from here on).
    explicit InstallFlow(DownloadEventCallback forward, FlowOptions options = {});
    ~InstallFlow();
    InstallFlow(const InstallFlow&) = delete;
    InstallFlow& operator=(const InstallFlow&) = delete;

    bool earlierInstallationFound() const { return !earlierFolder_.empty(); }
    const std::wstring& earlierFolder() const { return earlierFolder_; }

    // The window is built and shown: what an earlier installation asks for
    // (a running product closes the window, InsNew installs at once, else the
    // InstalledPathTip question). Nothing without an earlier installation.
    FlowDecision OnWindowReady();
    // The InstalledPathTip answer (0 "安装最新版本", 1 "打开软件", 2 closed).
    FlowDecision OnEarlierInstallationAnswer(int answer);

    // The proposed folder (asks the administrator rights anew).
    std::wstring DefaultFolder();
    // The custom page's folder from the edit's text.
    std::wstring CustomFolder(const std::wstring& editText);

    // The install button: the refusals in their order, the folder, its free
    // space, the options handed to the orchestrator, and whether the
    // connectivity check runs. Ignored while an installation is prepared or runs.
    FlowDecision RequestInstall(const std::wstring& folder, bool desktopShortcut,
                                bool quickStartShortcut, const std::wstring& languageCode = L"");
    // The connectivity check's result (the "checknet" notification).
    FlowDecision OnConnectivityResult(uint32_t connectivity);
    // The "install" notification; `shownPage` is the page mainTabLt shows.
    FlowDecision OnInstallNotify(bool goAhead, int shownPage);
    // One pipeline event, on the main thread, in the order the stages sent them.
    FlowDecision OnPipelineEvent(int code, double value, const std::wstring& text);
    // The answer of the network prompt (0 "重新安装", 1 "稍后再试", 2 closed).
    FlowDecision OnNetworkPromptAnswer(int answer, const CustomPageChoices& customPage);
    // Records the installation and starts the product when the package asked
    // for it; `beforeProductStart` runs right before (the window pumps its
    // messages there). Does its work once per successful run.
    FinishOutcome FinishInstall(const std::function<void()>& beforeProductStart = {});
    // openProduceBtn: starts the product when the package asked to be started
    // on request. The product and its start address open once per
    // installation, however often this is asked.
    bool StartProductOnRequest(const std::function<void()>& beforeProductStart = {});

    // A request to close while `shownPage` shows ("closebtn", Alt+F4, the
    // window manager's close, Escape): the finished page closes; the
    // installing page asks while the package downloads and otherwise says
    // why it stays; any other page asks first (ExitTipWnd, answer to
    // OnExitAnswer).
    FlowDecision OnCloseButton(int shownPage);
    // The ExitTipWnd answer: 0 "是" closes, anything else stays. During the
    // download, 是 leaves: the download stops and keeps its bytes for the
    // next installer, the user's leaving is reported, nothing is recorded.
    FlowDecision OnExitAnswer(int answer);

    // The launcher's private message 0x4C8.
    void OnLauncherMessage();
    // A click on a wizard button, reported before the button acts.
    void ReportButtonClick(std::wstring_view controlName);
    // progressLb's "userdata" format.
    void SetProgressLabelFormat(const std::wstring& userData) {
        progress_.SetLabelFormat(userData);
    }

    // The verdict of the current run, once decided.
    std::optional<RunVerdict> verdict() const { return verdict_; }
    // The package of the running installation is downloading (as far as the
    // events handled so far tell).
    bool downloading() const { return state_ == State::Running && downloading_; }
    // The user left during the download; no event is handled any more.
    bool left() const { return state_ == State::Left; }
    // An installation is prepared or running.
    bool busy() const { return state_ == State::Prepared || state_ == State::Running; }
    int startPage() const { return startPage_; }
    const std::wstring& uninstallerToRemove() const { return uninstallerToRemove_; }
    const InstallationFacts& facts() const { return facts_; }
    const ProgressModel& progress() const { return progress_; }
    // The cause the last failed download was given.
    DownloadFailureCause downloadFailureCause() const { return downloadFailureCause_; }
    std::wstring PackagePath() const;
    // Stops the pipeline's stages and waits for them (the unattended mode,
    // before it prints what they still said). No installation starts afterwards.
    void EndPipeline();

private:
    enum class State { Idle, Prepared, Running, Installed, Left };

    uint64_t MsSinceDownloadStart() const;
    // The language table's text, else the flow's own wording.
    std::wstring Text(int id, const wchar_t* builtIn) const;
    Prompt ProductRunningPrompt() const;
    // The child installer (or an earlier installation's uninstaller) is at
    // work: stopping it halfway could leave a broken product behind.
    Prompt InstallingStaysPrompt() const;
    FlowDecision Decide(RunVerdict verdict);
    FlowDecision OnDownloadFailed(double value);
    // Whether the package downloads, and how much of it is here.
    void FollowDownloadStage(int code, double value);
    // Keeps what a download failure's prompt is worded from.
    void FollowDownloadRun(int code, const std::wstring& text);
    FlowDecision OnInstallFailed(const std::wstring& text);
    FlowDecision OnRemovalFailed();
    void ReportEvent(int code, double value, const std::wstring& text);
    // RunProduct once per installation.
    bool OpenProductOnce(const std::function<void()>& beforeProductStart);

    FlowOptions options_;
    std::unique_ptr<InstallEventReporter> reporter_;
    std::unique_ptr<CDownloadInstaller> pipeline_;
    ProgressModel progress_;
    InstallationFacts facts_;
    AdminRights rights_;
    std::wstring abGroup_;
    std::wstring earlierFolder_;
    std::wstring earlierUninstaller_;
    std::wstring uninstallerToRemove_;
    State state_ = State::Idle;
    int startPage_ = kStartPage;
    bool runDecided_ = false;
    bool finishPending_ = false;
    bool productOpened_ = false;  // this installation's product and start address were opened
    std::optional<RunVerdict> verdict_;
    std::optional<uint64_t> downloadStartMs_;
    bool digestRefutedInRun_ = false;  // since the last DL_CODE_START
    bool downloading_ = false;         // from DL_CODE_START to the download's end
    double downloadedFraction_ = 0.0;  // of the package, by the last DL_CODE_PROGRESS
    // The package folder probed at the last DL_CODE_FAIL; none without a package path.
    std::optional<PackageFolderFacts> downloadFailureFolder_;
    DownloadFailureCause downloadFailureCause_ = DownloadFailureCause::Unknown;
};

}  // namespace quibex
