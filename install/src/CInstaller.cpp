/*
 * Runs the downloaded package as a silent child installer on the runner's worker thread and turns
 * its output into install events. Start builds the command line from the stored choices on the
 * calling thread, and Run then starts the child, reads and parses its output until it ends, and
 * reports a verdict. Parse may change codePage_, and the next read uses the new value.
 */
#include "install/CInstaller.h"

#include <utility>

#include "app/settings/InstallerSettings.h"
#include "install/CommandLines.h"
#include "install/InstallEvents.h"

namespace {

// The value sent with success when the child exits cleanly but no State or Error line gave a
// verdict.
constexpr double kNoVerdictValue = 1.0;  // the child ended without saying how it went

}  // namespace

CInstaller::CInstaller(DownloadEventCallback callback, std::wstring packageCommand,
                       std::wstring folder)
    : packageCommand_(std::move(packageCommand)),
      folder_(std::move(folder)),
      runner_(std::move(callback), L"ABDEF") {}

CInstaller::~CInstaller() {
    // The run's worker uses the child and the fields: it ends first.
    runner_.JoinWorker();
}

void CInstaller::SetShortcuts(bool desktop, bool quickStart) {
    desktopShortcut_ = desktop;
    quickStartShortcut_ = quickStart;
}

void CInstaller::SetAdminRights(bool consoleUserIsAdmin, bool processIsAdmin) {
    consoleUserIsAdmin_ = consoleUserIsAdmin;
    processIsAdmin_ = processIsAdmin;
}

void CInstaller::BuildCommandLine() {
    InstallCommandLines::InstallerChoices choices;
    choices.packageCommand = packageCommand_;
    choices.folder = folder_;
    choices.desktopShortcut = desktopShortcut_;
    choices.quickStartShortcut = quickStartShortcut_;
    choices.consoleUserIsAdmin = consoleUserIsAdmin_;
    choices.processIsAdmin = processIsAdmin_;
    choices.language = language_;
    choices.installCommand = InstallerSettings::Instance().InstCmd;
    commandLine_ = InstallCommandLines::Installer(choices);
}

void CInstaller::Start() {
    // The line is built before the worker starts, so setters called after Start do not change a
    // child that is already running.
    BuildCommandLine();
    runner_.StartRun([this] { Run(); }, IST_CODE_FAIL);
}

void CInstaller::Send(int code, double value, const wchar_t* text) {
    runner_.Send(code, value, text);
}

void CInstaller::Run() {
    Send(IST_CODE_START, 0.0, L"");
    Send(IST_CODE_PROGRESS, 0.0, L"");
    if (!runner_.StartChild(commandLine_, L"CInstaller::Run")) {
        Send(IST_CODE_FAIL, quibex::ChildRunner::kNotStartedValue, L"");
        return;
    }

    auto parse = [this](const wchar_t* text) { return Parse(text); };
    int decision = kStatusUndecided;
    // Reading goes on after a verdict so the child's output keeps draining; only the parsing
    // stops.
    while (runner_.ReadAndParse(codePage_, parse, &decision)) {
    }
    // A held last line without a line feed is parsed only if no verdict has come yet.
    if (decision == kStatusUndecided) {
        runner_.ParseRest(codePage_, parse, &decision);
    }
    const Utils::ChildEnding ending = runner_.FinishChild(L"CInstaller::Run");
    // A verdict from the output stands; the exit status decides only when the output gave none.
    if (decision != kStatusUndecided) {
        return;
    }
    if (ending.Failed()) {
        Send(IST_CODE_FAIL, quibex::ChildRunner::kEndedBadlyValue, ending.Describe().c_str());
    } else {
        Send(IST_CODE_SUCCESS, kNoVerdictValue, L"");
    }
}
