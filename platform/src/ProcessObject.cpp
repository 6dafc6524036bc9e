/*
 * Tracks a child process by pid and reports how it ended in Windows terms. Reap is the one place
 * that collects the child's status: it works under mutex_ and caches the result in exitCode_, so
 * later calls return at once. ExitCode, EndingSignal, Wait and Terminate each call Reap first.
 * Wait sleeps on the process descriptor when the kernel supplied one, and otherwise checks every 2
 * ms. A ProcessObject destroyed before its child was reaped hands the pid to a shared orphan list,
 * which ReapOrphans drains without blocking.
 */
#include "ProcessObject.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Errors.h"
#include "platform/Process.h"

namespace platform::detail {

namespace {

std::mutex g_orphanMutex;
std::vector<pid_t>& Orphans() {
    // Allocated once and never deleted, so the list is never destroyed during static teardown, and
    // a push from a late destructor still finds it valid.
    static auto* orphans = new std::vector<pid_t>();
    return *orphans;
}

// Windows exception codes for the fatal signals, so a crashed child reads
// as it would on Windows; other signals read as a forced end.
uint32_t ExitCodeOfSignal(int signal) {
    switch (signal) {
        case SIGSEGV:
        case SIGBUS:
            return 0xC0000005;  // access violation
        case SIGILL:
            return 0xC000001D;  // illegal instruction
        case SIGFPE:
            return 0xC0000094;  // integer division by zero
        case SIGABRT:
            return 3;  // the C runtime's abort()
        case SIGINT:
            return 0xC000013A;  // ended by Ctrl+C
        default:
            return 1;
    }
}

}  // namespace

ProcessObject::ProcessObject(pid_t pid) : pid_(pid) {
    // A descriptor that becomes readable when the process ends (Linux 5.3).
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

ProcessObject::~ProcessObject() {
    if (pidfd_ >= 0) {
        close(pidfd_);
    }
    // An empty exitCode_ means the status was never collected, so the pid goes to the orphan list
    // for ReapOrphans to collect later.
    if (!exitCode_) {
        std::lock_guard lock(g_orphanMutex);
        Orphans().push_back(pid_);
    }
}

bool ProcessObject::Reap(bool block) {
    std::lock_guard lock(mutex_);
    if (exitCode_) {
        return true;
    }
    siginfo_t info{};
    while (true) {
        const int result =
            waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | (block ? 0 : WNOHANG));
        if (result == 0) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        // Reaped elsewhere (SIGCHLD ignored): the status is gone.
        exitCode_ = terminationCode_.value_or(0);
        return true;
    }
    if (info.si_pid == 0) {
        return false;  // still running
    }
    // A code set by Terminate takes precedence over what the kernel reports, and signal_ stays
    // empty. For example, Terminate(42) reads back as 42, not as a SIGKILL end.
    if (terminationCode_) {
        exitCode_ = *terminationCode_;
    } else if (info.si_code == CLD_EXITED) {
        exitCode_ = static_cast<uint32_t>(info.si_status) & 0xFF;
    } else {
        // A SIGSEGV end, for example, gives signal_ = SIGSEGV and exit code 0xC0000005.
        signal_ = info.si_status;
        exitCode_ = ExitCodeOfSignal(info.si_status);
    }
    return true;
}

std::optional<uint32_t> ProcessObject::ExitCode() {
    Reap(false);
    std::lock_guard lock(mutex_);
    return exitCode_;
}

std::optional<int> ProcessObject::EndingSignal() {
    Reap(false);
    std::lock_guard lock(mutex_);
    return signal_;
}

uint32_t ProcessObject::Wait(uint32_t milliseconds) {
    if (Reap(false)) {
        return kWaitObject0;
    }
    if (pidfd_ >= 0) {
        pollfd fd{pidfd_, POLLIN, 0};
        while (true) {
            const int ready = poll(&fd, 1, PollTimeout(milliseconds));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            // A result of 0 is a timeout; a negative result is a non-EINTR failure. The final
            // non-blocking Reap catches an end that raced the timeout.
            if (ready <= 0) {
                return Reap(false) ? kWaitObject0 : kWaitTimeout;
            }
            break;
        }
        // A readable descriptor means the process has ended, so this blocking Reap only collects
        // the status.
        return Reap(true) ? kWaitObject0 : kWaitFailed;
    }
    // Without process descriptors: look every few milliseconds.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!Reap(false)) {
        // kInfinite ignores the deadline and keeps checking until the child ends.
        if (milliseconds != kInfinite && std::chrono::steady_clock::now() >= deadline) {
            return kWaitTimeout;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return kWaitObject0;
}

bool ProcessObject::Terminate(uint32_t exitCode) {
    if (Reap(false)) {
        SetLastError(kErrorAccessDenied);  // it has already ended
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        // Stored before kill, so that whichever Reap collects the status, on any thread, reports
        // this code.
        terminationCode_ = exitCode;
    }
    if (kill(pid_, SIGKILL) != 0) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    // Blocks until the killed child is collected, so ExitCode returns the code as soon as
    // Terminate has returned.
    Reap(true);
    return true;
}

void ReapLater(pid_t pid) {
    std::lock_guard lock(g_orphanMutex);
    Orphans().push_back(pid);
}

void ReapOrphans() {
    std::lock_guard lock(g_orphanMutex);
    auto& orphans = Orphans();
    for (auto it = orphans.begin(); it != orphans.end();) {
        int status = 0;
        const pid_t done = waitpid(*it, &status, WNOHANG);
        // An entry leaves the list once collected, or on ECHILD when it is no longer our child to
        // wait for. Running children stay for a later call.
        if (done == *it || (done < 0 && errno == ECHILD)) {
            it = orphans.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform::detail
