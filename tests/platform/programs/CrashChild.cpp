// Installs a crash filter that appends one line to a file, then crashes the
// way its first argument names: segv, abort, fpe, ill, segv-thread (on a
// thread of the layer), or two-threads (a second thread crashes while the
// filter of the first still runs; the filter ends its report with "done").
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/CrashFilter.h"
#include "platform/Handles.h"
#include "platform/Threads.h"

namespace {

const char* g_report = nullptr;
std::atomic<bool> g_slowFilter{false};
std::atomic<bool> g_inFilter{false};

void Append(const char* text, size_t length) {
    const int fd = open(g_report, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd >= 0) {
        ssize_t ignored = write(fd, text, length);
        (void)ignored;
        close(fd);
    }
}

long Filter(const platform::CrashInfo* info) {
    char line[96];
    const int length =
        std::snprintf(line, sizeof line, "filter %08X %d\n",
                      static_cast<unsigned>(info->exceptionCode), info->signalNumber);
    Append(line, static_cast<size_t>(length));
    if (g_slowFilter.load()) {
        // The report takes a while; the other thread crashes meanwhile.
        g_inFilter.store(true);
        platform::Sleep(300);
        Append("done\n", 5);
    }
    // Crash again inside the filter: it must not run a second time.
    if (std::getenv("CRASH_AGAIN") != nullptr) {
        raise(SIGSEGV);
    }
    return 0;
}

[[gnu::noinline]] void Crash(const std::string& how) {
    if (how == "segv" || how == "segv-thread") {
        // A real access violation: a page that may not be touched.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    } else if (how == "abort") {
        std::abort();
    } else if (how == "fpe") {
        raise(SIGFPE);
    } else if (how == "ill") {
        raise(SIGILL);
    }
}

unsigned OnThread(void* how) {
    Crash(static_cast<const char*>(how));
    return 0;
}

unsigned CrashOnceTheFilterRuns(void*) {
    while (!g_inFilter.load()) {
        platform::Sleep(1);
    }
    Crash("segv");
    return 0;
}

void Start(platform::ThreadRoutine routine, void* argument) {
    platform::ResumeThread(platform::CreateSuspendedThread(routine, argument, nullptr));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return 64;
    }
    g_report = argv[2];
    if (platform::SetCrashFilter(&Filter) != nullptr) {
        return 65;
    }
    if (std::strcmp(argv[1], "two-threads") == 0) {
        g_slowFilter.store(true);
        Start(&CrashOnceTheFilterRuns, nullptr);
        Start(&OnThread, const_cast<char*>("segv"));
        platform::Sleep(platform::kInfinite);
    }
    if (std::strcmp(argv[1], "segv-thread") == 0) {
        const platform::Handle thread =
            platform::CreateSuspendedThread(&OnThread, argv[1], nullptr);
        platform::ResumeThread(thread);
        platform::WaitForHandle(thread, platform::kInfinite);
        return 66;
    }
    Crash(argv[1]);
    return 67;
}
