#include "platform/CrashFilter.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <mutex>

#include "SignalStack.h"

namespace platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic<CrashFilter> g_filter{nullptr};
std::atomic<pid_t> g_filterThread{0};  // the thread that runs the filter, once
std::atomic<bool> g_filterDone{false};
std::once_flag g_installed;
// How long a second crashing thread lets the first one's filter finish.
constexpr int kWaitForFilterMs = 60000;

uint32_t ExceptionCode(int signal, int code) {
    switch (signal) {
        case SIGSEGV:
            return 0xC0000005;  // EXCEPTION_ACCESS_VIOLATION
        case SIGBUS:
            return code == BUS_ADRALN ? 0x80000002 : 0xC0000005;  // misalignment / access
        case SIGILL:
            return 0xC000001D;  // EXCEPTION_ILLEGAL_INSTRUCTION
        case SIGFPE:
            return code == FPE_INTDIV ? 0xC0000094 : 0xC0000090;  // divide by zero / invalid
        case SIGABRT:
            return 0x40000015;  // STATUS_FATAL_APP_EXIT, what abort() raises
        default:
            return 0xE0000001;
    }
}

void WaitForTheFilter() {
    const timespec step{0, 10 * 1000 * 1000};
    for (int waited = 0; !g_filterDone.load() && waited < kWaitForFilterMs; waited += 10) {
        nanosleep(&step, nullptr);
    }
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    // Once only: a second crash (also inside the filter) ends the process. A
    // crash on another thread while the filter runs waits for its report.
    CrashFilter filter = g_filter.load();
    const pid_t self = gettid();
    pid_t running = 0;
    if (filter != nullptr && g_filterThread.compare_exchange_strong(running, self)) {
        CrashInfo crash{ExceptionCode(signal, info != nullptr ? info->si_code : 0), signal,
                        info != nullptr ? info->si_addr : nullptr};
        filter(&crash);
        g_filterDone.store(true);
    } else if (running != 0 && running != self) {
        WaitForTheFilter();
    }
    // End as the process would have without a filter: the default action.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
}

void InstallHandlers() {
    // The main thread's alternate stack; threads of this layer get their own.
    static detail::SignalStack mainStack;
    for (int signal : kFatalSignals) {
        struct sigaction action {};
        action.sa_sigaction = &OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

CrashFilter SetCrashFilter(CrashFilter filter) {
    std::call_once(g_installed, InstallHandlers);
    return g_filter.exchange(filter);
}

}  // namespace platform
