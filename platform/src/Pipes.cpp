// Anonymous pipes: ReadFile/WriteFile on their ends.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "ErrnoMapping.h"
#include "KernelObjects.h"
#include "platform/Errors.h"
#include "platform/Process.h"

namespace platform {

namespace {

// A write to a pipe whose reader is gone must fail with an error, not end the
// process: SIGPIPE is held back on this thread for the write and discarded.
class SigpipeGuard {
public:
    // Whether SIGPIPE was already pending is recorded before blocking, so the destructor consumes
    // only a signal this write caused.
    SigpipeGuard() {
        sigset_t pipeSet;
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSet, &previous_);
    }
    ~SigpipeGuard() {
        if (raised_ && !wasPending_) {
            sigset_t pipeSet;
            sigemptyset(&pipeSet);
            sigaddset(&pipeSet, SIGPIPE);
            const timespec zero{0, 0};
            // A zero timeout takes the pending SIGPIPE off the thread without waiting. It is
            // retried only when interrupted.
            while (sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        // The mask is restored after the pending signal is consumed; unblocking first would
        // deliver it and could end the process.
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;
    void raised() { raised_ = true; }

private:
    sigset_t previous_{};
    bool wasPending_ = false;
    bool raised_ = false;
};

}  // namespace

bool CreateAnonymousPipe(Handle* readEnd, Handle* writeEnd, bool inheritable) {
    if (readEnd == nullptr || writeEnd == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    int fds[2];
    // Both ends are close-on-exec unless the caller wants them inherited by child processes.
    if (pipe2(fds, inheritable ? 0 : O_CLOEXEC) != 0) {
        detail::SetLastErrorFromErrno();
        return false;
    }
    *readEnd = detail::AddObject(std::make_shared<detail::PipeEnd>(fds[0]));
    *writeEnd = detail::AddObject(std::make_shared<detail::PipeEnd>(fds[1]));
    return true;
}

bool SetHandleInheritable(Handle handle, bool inheritable) {
    auto object = detail::FindObject(handle);
    if (!object) {
        return false;
    }
    auto pipe = std::dynamic_pointer_cast<detail::PipeEnd>(object);
    if (!pipe) {
        return true;  // other objects are never handed to children here
    }
    // Inheritance is toggled by clearing or setting FD_CLOEXEC on the pipe's descriptor. The other
    // descriptor flags are kept.
    const int flags = fcntl(pipe->fd(), F_GETFD);
    if (flags < 0 ||
        fcntl(pipe->fd(), F_SETFD, inheritable ? flags & ~FD_CLOEXEC : flags | FD_CLOEXEC) != 0) {
        detail::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool ReadFromHandle(Handle handle, void* buffer, uint32_t size, uint32_t* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    auto pipe = detail::FindObjectAs<detail::PipeEnd>(handle);
    if (!pipe) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    // A zero-byte read succeeds without calling read at all.
    if (size == 0) {
        return true;
    }
    ssize_t got;
    do {
        got = read(pipe->fd(), buffer, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        detail::SetLastErrorFromErrno();
        return false;
    }
    // A zero return is end of file, which is reported as an error rather than an empty success.
    if (got == 0) {
        SetLastError(kErrorBrokenPipe);  // every write end is closed
        return false;
    }
    if (bytesRead != nullptr) {
        *bytesRead = static_cast<uint32_t>(got);
    }
    return true;
}

bool WriteToHandle(Handle handle, const void* data, uint32_t size, uint32_t* bytesWritten) {
    if (bytesWritten != nullptr) {
        *bytesWritten = 0;
    }
    auto pipe = detail::FindObjectAs<detail::PipeEnd>(handle);
    if (!pipe) {
        SetLastError(kErrorInvalidHandle);
        return false;
    }
    // The guard covers the whole loop and restores the signal mask on every return path.
    SigpipeGuard guard;
    uint32_t done = 0;
    // A pipe write may take only part of the data, so the loop continues from the count already
    // written. A zero-size write succeeds without any write call.
    while (done < size) {
        const ssize_t n = write(pipe->fd(), static_cast<const char*>(data) + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // EPIPE means no reader is left. The guard is told that a SIGPIPE was raised so it can
            // discard it, and any bytes already written are reported.
            if (errno == EPIPE) {
                guard.raised();
                SetLastError(kErrorNoData);
            } else {
                detail::SetLastErrorFromErrno();
            }
            if (bytesWritten != nullptr) {
                *bytesWritten = done;
            }
            return false;
        }
        done += static_cast<uint32_t>(n);
    }
    if (bytesWritten != nullptr) {
        *bytesWritten = done;
    }
    return true;
}

}  // namespace platform
