/*
 * Runs a removal program silently as a child on the runner's worker thread and turns its output
 * into removal events. Start builds the command line, checking the admin rights afresh each time.
 * Run reports a missing program, a failed start, the verdict parsed from the output, or otherwise
 * a verdict drawn from the exit status.
 */
#include "install/CUnInstaller.h"

#include <utility>

#include "install/CommandLines.h"
#include "install/InstallEvents.h"
#include "platform/Files.h"
#include "utils/Account.h"

namespace {

constexpr wchar_t kUninstallerMissingText[] = L"可执行卸载文件不存在";
constexpr double kMissingValue = 1.0;
constexpr double kNoVerdictValue = 1.0;

// Queried at each Start rather than taken from the owner.
bool ConsoleUserIsAdmin() {
    std::wstring user;
    return Utils::GetConsoleUserName(user) && Utils::IsAdminAccount(user);
}

}  // namespace

CUnInstaller::CUnInstaller(DownloadEventCallback callback, std::wstring uninstallerPath,
                           std::wstring folder)
    : uninstallerPath_(std::move(uninstallerPath)),
      folder_(std::move(folder)),
      runner_(std::move(callback), L"UnInstaller") {}

CUnInstaller::~CUnInstaller() {
    // The run's worker uses the child and the fields: it ends first.
    runner_.JoinWorker();
}

void CUnInstaller::Start() {
    commandLine_ = InstallCommandLines::Uninstaller(uninstallerPath_, ConsoleUserIsAdmin(),
                                                    Utils::IsRunAsAdmin(), folder_);
    runner_.StartRun([this] { Run(); }, UNIST_CODE_FAIL);
}

void CUnInstaller::Send(int code, double value, const wchar_t* text) {
    runner_.Send(code, value, text);
}

void CUnInstaller::Run() {
    // The file is checked on the worker before any progress event, so a missing program gives a
    // single FAIL event.
    if (!platform::FileExists(uninstallerPath_)) {
        Send(UNIST_CODE_FAIL, kMissingValue, kUninstallerMissingText);
        return;
    }
    Send(UNIST_CODE_PROGRESS, 0.0, L"");
    if (!runner_.StartChild(commandLine_, L"CUnInstaller::Run")) {
        Send(UNIST_CODE_FAIL, quibex::ChildRunner::kNotStartedValue, L"");
        return;
    }

    auto parse = [this](const wchar_t* text) { return Parse(text); };
    int decision = kStatusUndecided;
    // Reading goes on after a verdict so the child's output keeps draining.
    while (runner_.ReadAndParse(codePage_, parse, &decision)) {
    }
    if (decision == kStatusUndecided) {
        runner_.ParseRest(codePage_, parse, &decision);
    }
    const Utils::ChildEnding ending = runner_.FinishChild(L"CUnInstaller::Run");
    if (decision != kStatusUndecided) {
        return;
    }
    // A bad exit with no verdict is reported as ERROR, where the installer reports FAIL.
    if (ending.Failed()) {
        Send(UNIST_CODE_ERROR, quibex::ChildRunner::kEndedBadlyValue, ending.Describe().c_str());
    } else {
        Send(UNIST_CODE_SUCCESS, kNoVerdictValue, L"");
    }
}
