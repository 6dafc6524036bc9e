#include "platform/StartupTrace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

namespace platform {

namespace {

double ClockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds since boot at which the kernel started this process, or a negative
// number when /proc cannot say.
double ProcessStartSinceBoot() {
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // After the name: the state is field 3, the start time field 22.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22) {
            return std::strtod(field.c_str(), nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    return -1.0;
}

class StartupTrace {
public:
    static StartupTrace& Instance() {
        static auto* trace = new StartupTrace();  // phases may come during exit
        return *trace;
    }

    bool enabled() const { return fd_ >= 0; }

    void mark(std::string_view phase) {
        if (fd_ < 0) {
            return;
        }
        const double monotonic = ClockSeconds(CLOCK_MONOTONIC);
        const double boot = ClockSeconds(CLOCK_BOOTTIME);
        std::lock_guard lock(mutex_);
        if (!seen_.emplace(phase).second) {
            return;
        }
        const double sinceExec = startSinceBoot_ >= 0 ? (boot - startSinceBoot_) * 1000.0 : -1.0;
        char line[160];
        const int length = std::snprintf(line, sizeof line, "%.*s\t%.1f\t%.6f\n",
                                         static_cast<int>(std::min<size_t>(phase.size(), 64)),
                                         phase.data(), sinceExec, monotonic);
        if (length > 0) {
            // One write per line: phases from several threads never mix.
            static_cast<void>(::write(fd_, line, static_cast<size_t>(length)));
        }
    }

private:
    StartupTrace() {
        const char* path = std::getenv("QUIBEX_TRACE_STARTUP");
        if (path == nullptr || *path == '\0') {
            return;
        }
        fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ < 0) {
            std::fprintf(stderr, "quibex: cannot write the start-up trace to %s\n", path);
            return;
        }
        startSinceBoot_ = ProcessStartSinceBoot();
    }

    int fd_ = -1;
    double startSinceBoot_ = -1.0;
    std::mutex mutex_;
    std::set<std::string, std::less<>> seen_;
};

// Runs before the program's static objects are built: the time until here is
// the loading of the program and its shared libraries.
__attribute__((constructor(101))) void MarkLibrariesLoaded() {
    StartupTrace::Instance().mark("libraries");
}

}  // namespace

void TraceStartupPhase(std::string_view phase) {
    StartupTrace::Instance().mark(phase);
}

bool StartupTraceEnabled() {
    return StartupTrace::Instance().enabled();
}

}  // namespace platform
