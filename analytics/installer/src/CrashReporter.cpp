#include "analytics/installer/CrashReporter.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "analytics/installer/InstallerAnalytics.h"
#include "platform/Threads.h"
#include "platform/Time.h"

namespace {

constexpr const wchar_t* kCrashTaskName = L"崩溃退出";
constexpr uint32_t kCrashPollMs = 10;

enum CrashState : int { kIdle = 0, kReportRequested = 1, kReportDone = 2 };

// Written by the crashed thread with lock-free atomics only; the reporter
// sleeps on it until a crash comes.
std::atomic<int> gCrashState{kIdle};
std::atomic<bool> gReporterRunning{false};

void ReportCrashAndRelease() {
    gCrashState.wait(kIdle);
    ReportTask(kCrashTaskName, L"", 0.0f, {{kAbPropertyKey, kInstallerAbGroup}});
    ReportCrash();
    // The final flush; what it cannot send the tracker keeps in its data file.
    StopTracker();
    gCrashState.store(kReportDone);
    gCrashState.notify_all();
}

}  // namespace

void InstallCrashReporter() {
    bool expected = false;
    if (gReporterRunning.compare_exchange_strong(expected, true)) {
        try {
            std::thread(ReportCrashAndRelease).detach();
        } catch (const std::system_error&) {
            gReporterRunning = false;
        }
    }
    platform::SetCrashFilter(CrashReportFilter);
}

long CrashReportFilter(const platform::CrashInfo* /*info*/) {
    int expected = kIdle;
    if (!gReporterRunning || !gCrashState.compare_exchange_strong(expected, kReportRequested)) {
        return 0;
    }
    gCrashState.notify_all();
    const uint64_t deadline = platform::TickCount64() + kCrashReportLimitMs;
    while (gCrashState.load() != kReportDone && platform::TickCount64() < deadline) {
        platform::Sleep(kCrashPollMs);
    }
    return 0;
}
