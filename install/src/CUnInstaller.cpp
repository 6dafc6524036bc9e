#include "install/CUnInstaller.h"

#include <utility>

#include "install/CommandLines.h"
#include "install/InstallEvents.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/Process.h"
#include "platform/Threads.h"
#include "utils/Account.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace {

constexpr wchar_t kUninstallerMissingText[] = L"可执行卸载文件不存在";
constexpr double kMissingValue = 1.0;
constexpr double kNotStartedValue = 2.0;
constexpr double kNoVerdictValue = 1.0;
// Only when the child closed its output but runs on: do not spin on the pipe.
constexpr uint32_t kClosedOutputPollMilliseconds = 100;

bool ConsoleUserIsAdmin() {
    std::wstring user;
    return Utils::GetConsoleUserName(user) && Utils::IsAdminAccount(user);
}

}  // namespace

CUnInstaller::CUnInstaller(DownloadEventCallback callback, std::wstring uninstallerPath,
                           std::wstring folder)
    : callback_(std::move(callback)),
      uninstallerPath_(std::move(uninstallerPath)),
      folder_(std::move(folder)),
      worker_(std::make_unique<quibex::RunWorker>(L"UnInstaller")) {}

CUnInstaller::~CUnInstaller() {
    // The run's worker uses the child and the fields: it ends first.
    worker_.reset();
}

void CUnInstaller::Start() {
    commandLine_ = InstallCommandLines::Uninstaller(uninstallerPath_, ConsoleUserIsAdmin(),
                                                    Utils::IsRunAsAdmin(), folder_);
    const bool started = worker_->StartNew(this, [](void* self) -> uint32_t {
        static_cast<CUnInstaller*>(self)->Run();
        return 0;
    });
    if (!started) {
        Send(UNIST_CODE_FAIL, kNotStartedValue, L"");
    }
}

void CUnInstaller::Send(int code, double value, const wchar_t* text) {
    if (callback_) {
        callback_(code, value, text);
    }
}

bool CUnInstaller::ReadAndParse(bool* decided) {
    char buffer[StatusChunks::kReadBytes];
    uint32_t count = 0;
    if (!platform::ReadFromHandle(child_->outputPipe().readEnd(), buffer, sizeof buffer, &count) ||
        count == 0) {
        return false;
    }
    std::wstring text = chunks_.Take(buffer, count, codePage_);
    if (!text.empty() && Parse(text.c_str()) != kStatusUndecided) {
        *decided = true;
    }
    return true;
}

void CUnInstaller::Run() {
    if (!platform::FileExists(uninstallerPath_)) {
        Send(UNIST_CODE_FAIL, kMissingValue, kUninstallerMissingText);
        return;
    }
    Send(UNIST_CODE_PROGRESS, 0.0, L"");
    child_.reset();
    if (!InstallCommandLines::Fits(commandLine_)) {
        QUIBEX_LOG(L"CUnInstaller::Run", L"command line of %d characters is too long\r\n",
                   static_cast<int>(commandLine_.size()));
        Send(UNIST_CODE_FAIL, kNotStartedValue, L"");
        return;
    }
    // A line the last run's child left unfinished is not this child's.
    chunks_ = StatusChunks();
    try {
        child_ = std::make_unique<Utils::ChildProcess>();
        child_->Start(commandLine_);
    } catch (const Utils::Exception&) {
        child_.reset();
        Send(UNIST_CODE_FAIL, kNotStartedValue, L"");
        return;
    }

    bool decided = false;
    auto stillRunning = [this] {
        uint32_t exitCode = 0;
        return platform::GetProcessExitCode(child_->processInfo().process, &exitCode) &&
               exitCode == platform::kStillActive;
    };
    while (stillRunning()) {
        if (!ReadAndParse(&decided)) {
            platform::Sleep(kClosedOutputPollMilliseconds);
        }
    }
    // What the child wrote just before it ended is still in the pipe.
    while (ReadAndParse(&decided)) {
    }
    std::wstring rest = chunks_.Rest(codePage_);
    if (!rest.empty() && Parse(rest.c_str()) != kStatusUndecided) {
        decided = true;
    }
    platform::WaitForHandle(child_->processInfo().process, platform::kInfinite);
    child_->Close();
    child_.reset();
    if (!decided) {
        Send(UNIST_CODE_SUCCESS, kNoVerdictValue, L"");
    }
}
