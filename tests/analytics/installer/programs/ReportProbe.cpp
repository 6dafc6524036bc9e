// report-probe: a small program that starts analytics the way quibex-setup
// does (crash reporter, tracker, then the command line), makes the reports
// named by its arguments and shuts down; "segv" and "segv-thread" end it with
// a real segmentation fault instead.
//   report-probe [-isenableappanalytics=false] task=<name> click=<name> view segv-thread
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "analytics/installer/CrashReporter.h"
#include "analytics/installer/InstallerAnalytics.h"
#include "app/settings/InstallerSettings.h"
#include "platform/Text.h"

namespace {

const ExtraProperties kAb = {{kAbPropertyKey, kInstallerAbGroup}};

[[noreturn]] void Fault() {
    volatile std::uintptr_t address = 16;  // unmapped: the first page is never mapped
    *reinterpret_cast<volatile int*>(address) = 1;
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    InstallCrashReporter();
    StartTracker();
    InstallerSettings::Instance().ApplyCommandLine();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("task=", 0) == 0) {
            ReportTask(platform::Utf8ToWide(arg.substr(5)), L"", 0.0f, kAb);
        } else if (arg.rfind("click=", 0) == 0) {
            ReportClick(platform::Utf8ToWide(arg.substr(6)), kAb);
        } else if (arg == "view") {
            ReportView(kAb);
        } else if (arg == "segv") {
            Fault();
        } else if (arg == "segv-thread") {
            std::thread(Fault).join();
        }
    }
    // Whether analytics is on or not: the start under way is waited for.
    StopTracker();
    std::puts("probe done");
    return 0;
}
