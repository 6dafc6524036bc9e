#include "install/CInstaller.h"

#include <utility>

#include "app/settings/InstallerSettings.h"
#include "install/CommandLines.h"
#include "install/InstallEvents.h"
#include "platform/Handles.h"
#include "platform/Process.h"
#include "platform/Threads.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace {

constexpr uint32_t kExitPollMilliseconds = 100;
constexpr double kNoVerdictValue = 1.0;   // the child ended without saying how it went
constexpr double kNotStartedValue = 2.0;  // the child could not be started

}  // namespace

CInstaller::CInstaller(DownloadEventCallback callback, std::wstring packageCommand,
                       std::wstring folder)
    : callback_(std::move(callback)),
      packageCommand_(std::move(packageCommand)),
      folder_(std::move(folder)),
      worker_(std::make_unique<quibex::RunWorker>(L"ABDEF")) {}

CInstaller::~CInstaller() {
    // The run's worker uses the child and the fields: it ends first.
    worker_.reset();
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
    BuildCommandLine();
    const bool started = worker_->StartNew(this, [](void* self) -> uint32_t {
        static_cast<CInstaller*>(self)->Run();
        return 0;
    });
    if (!started) {
        // Without a worker no run would ever end; say so instead of staying silent.
        Send(IST_CODE_FAIL, kNotStartedValue, L"");
    }
}

void CInstaller::Send(int code, double value, const wchar_t* text) {
    if (callback_) {
        callback_(code, value, text);
    }
}

bool CInstaller::ReadAndParse(int* decision) {
    char buffer[StatusChunks::kReadBytes];
    uint32_t count = 0;
    if (!platform::ReadFromHandle(child_->outputPipe().readEnd(), buffer, sizeof buffer, &count) ||
        count == 0) {
        return false;
    }
    std::wstring text = chunks_.Take(buffer, count, codePage_);
    if (!text.empty()) {
        *decision = Parse(text.c_str());
    }
    return true;
}

void CInstaller::Run() {
    Send(IST_CODE_START, 0.0, L"");
    Send(IST_CODE_PROGRESS, 0.0, L"");
    if (!InstallCommandLines::Fits(commandLine_)) {
        QUIBEX_LOG(L"CInstaller::Run", L"command line of %d characters is too long\r\n",
                   static_cast<int>(commandLine_.size()));
        Send(IST_CODE_FAIL, kNotStartedValue, L"");
        return;
    }
    // A line the last run's child left unfinished is not this child's.
    chunks_ = StatusChunks();
    try {
        child_ = std::make_unique<Utils::ChildProcess>();
        child_->Start(commandLine_);
    } catch (const Utils::Exception&) {
        child_.reset();
        Send(IST_CODE_FAIL, kNotStartedValue, L"");
        return;
    }

    int decision = kStatusUndecided;
    bool exited = false;
    for (;;) {
        bool read = ReadAndParse(&decision);
        if (decision != kStatusUndecided) {
            break;
        }
        if (exited) {
            if (read) {
                continue;  // the child is gone: take everything it left in the pipe
            }
            break;
        }
        uint32_t exitCode = platform::kStillActive;
        if (!platform::GetProcessExitCode(child_->processInfo().process, &exitCode)) {
            exitCode = 0;  // a process we cannot ask about any more has ended for us
        }
        exited = exitCode != platform::kStillActive;
        platform::Sleep(kExitPollMilliseconds);
    }
    if (decision == kStatusUndecided) {
        std::wstring rest = chunks_.Rest(codePage_);
        if (!rest.empty()) {
            decision = Parse(rest.c_str());
        }
    }
    platform::WaitForHandle(child_->processInfo().process, platform::kInfinite);
    child_->Close();
    child_.reset();
    if (decision == kStatusUndecided) {
        Send(IST_CODE_SUCCESS, kNoVerdictValue, L"");
    }
}
