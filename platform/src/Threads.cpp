/*
 * Runs Windows-style threads on detached pthreads. Each thread shares a ThreadObject with the
 * handle table; the new thread publishes its kernel thread id, then waits at a gate until the
 * suspend count, which starts at 1, reaches zero. CreateSuspendedThread waits for that id and
 * returns a handle while the thread is still held, ResumeThread opens the gate, and
 * StartDetachedThread opens it at once. The routine's return value becomes the exit code and wakes
 * anyone waiting on the handle.
 */
#include "platform/Threads.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

#include "KernelObjects.h"
#include "ProcessObject.h"
#include "SignalStack.h"
#include "platform/Errors.h"
#include "platform/Process.h"

namespace platform {

namespace {

// A thread that waits at its gate until resumed, then runs its routine.
class ThreadObject : public detail::KernelObject {
public:
    ThreadObject(ThreadRoutine routine, void* argument) : routine_(routine), argument_(argument) {}

    // Signalled only once the routine has returned; e.g. Wait(0) on a running thread gives
    // kWaitTimeout.
    uint32_t Wait(uint32_t milliseconds) override {
        std::unique_lock lock(mutex_);
        const auto ended = [&] { return finished_; };
        if (milliseconds == kInfinite) {
            changed_.wait(lock, ended);
            return kWaitObject0;
        }
        return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ended)
                   ? kWaitObject0
                   : kWaitTimeout;
    }

    // Returns the count from before the call: 1 for the first resume of a new thread, and 0 for a
    // thread already running, which changes nothing.
    int32_t Resume() {
        std::lock_guard lock(mutex_);
        const int32_t previous = suspendCount_;
        if (suspendCount_ > 0) {
            --suspendCount_;
            changed_.notify_all();
        }
        return previous;
    }

    uint32_t ExitCode() {
        std::lock_guard lock(mutex_);
        // Until the routine returns, the code reads as kStillActive.
        return finished_ ? exitCode_ : kStillActive;
    }

    uint32_t WaitForId() {
        std::unique_lock lock(mutex_);
        // The id stays 0 only until Main stores it, so this wait covers just the start of the new
        // thread.
        changed_.wait(lock, [&] { return id_ != 0; });
        return id_;
    }

    static void* Main(void* raw) {
        // The heap-held shared_ptr keeps the object alive until the thread holds its own
        // reference, even if the creator's handle is closed first.
        std::shared_ptr<ThreadObject> self(
            std::move(*static_cast<std::shared_ptr<ThreadObject>*>(raw)));
        delete static_cast<std::shared_ptr<ThreadObject>*>(raw);
        // Kept for the whole routine and removed when the thread returns.
        detail::SignalStack signalStack;
        {
            std::unique_lock lock(self->mutex_);
            self->id_ = static_cast<uint32_t>(gettid());
            self->changed_.notify_all();
            // The id is published before the gate is tested, so the creator never waits on a
            // thread that is still held at its gate.
            self->changed_.wait(lock, [&] { return self->suspendCount_ == 0; });
        }
        const unsigned result = self->routine_(self->argument_);
        {
            std::lock_guard lock(self->mutex_);
            self->exitCode_ = result;
            // finished_ and exitCode_ change together under the lock, so a waiter never sees one
            // without the other.
            self->finished_ = true;
            self->changed_.notify_all();
        }
        return nullptr;
    }

private:
    ThreadRoutine routine_;
    void* argument_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int32_t suspendCount_ = 1;
    bool finished_ = false;
    uint32_t exitCode_ = kStillActive;
    uint32_t id_ = 0;
};

std::shared_ptr<ThreadObject> StartGatedThread(ThreadRoutine routine, void* argument) {
    auto object = std::make_shared<ThreadObject>(routine, argument);
    auto* handOver = new std::shared_ptr<ThreadObject>(object);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Detached: nothing joins the pthread; the object carries the result instead.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, &ThreadObject::Main, handOver);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // The new thread never ran, so the hand-over copy is freed here; every pthread_create
        // failure is reported as not-enough-memory.
        delete handOver;
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    return object;
}

}  // namespace

Handle CreateSuspendedThread(ThreadRoutine routine, void* argument, uint32_t* threadId) {
    if (routine == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return kNoHandle;
    }
    auto object = StartGatedThread(routine, argument);
    if (!object) {
        return kNoHandle;
    }
    const uint32_t id = object->WaitForId();
    if (threadId != nullptr) {
        *threadId = id;
    }
    // The handle table takes a second reference; the thread keeps its own until it returns.
    return detail::AddObject(object);
}

int32_t ResumeThread(Handle thread) {
    auto object = detail::FindObjectAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(kErrorInvalidHandle);
        return -1;
    }
    return object->Resume();
}

bool GetThreadExitCode(Handle thread, uint32_t* exitCode) {
    if (exitCode == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    auto object = detail::FindObject(thread);
    // The handle may name a thread of this process or the thread of a child process; a child
    // thread without an exit code yet reads as kStillActive.
    if (auto own = std::dynamic_pointer_cast<ThreadObject>(object)) {
        *exitCode = own->ExitCode();
        return true;
    }
    if (auto child = std::dynamic_pointer_cast<detail::ProcessThreadObject>(object)) {
        *exitCode = child->ExitCode().value_or(kStillActive);
        return true;
    }
    SetLastError(kErrorInvalidHandle);
    return false;
}

uint32_t CurrentThreadId() {
    return static_cast<uint32_t>(gettid());
}

void SetThreadName(uint32_t threadId, std::string_view name) {
    // The kernel keeps 15 bytes; do not cut a UTF-8 character in half.
    size_t length = std::min<size_t>(name.size(), 15);
    // Backing up while the byte at the cut is a continuation byte keeps whole characters: 14 ASCII
    // letters followed by the bytes C3 A9 are cut to 14 bytes, not 15.
    while (length > 0 && length < name.size() &&
           (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
        --length;
    }
    const std::string shortName(name.substr(0, length));
    // Each of these three ids names the calling thread.
    if (threadId == 0 || threadId == 0xFFFFFFFF || threadId == CurrentThreadId()) {
        pthread_setname_np(pthread_self(), shortName.c_str());
        return;
    }
    // Other threads of this process are renamed through their comm file; when it cannot be opened
    // the name is left unchanged.
    const std::string comm = "/proc/self/task/" + std::to_string(threadId) + "/comm";
    const int fd = open(comm.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        ssize_t ignored = write(fd, shortName.data(), shortName.size());
        (void)ignored;
        close(fd);
    }
}

bool StartDetachedThread(ThreadRoutine routine, void* argument) {
    if (routine == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    auto object = StartGatedThread(routine, argument);
    if (!object) {
        return false;
    }
    // Resumed at once, and no handle is kept.
    object->Resume();
    return true;
}

void Sleep(uint32_t milliseconds) {
    if (milliseconds == 0) {
        // Zero only gives up the rest of the time slice.
        sched_yield();
        return;
    }
    if (milliseconds == kInfinite) {
        while (true) {
            pause();
        }
    }
    // E.g. 2500 ms becomes 2 s and 500000000 ns.
    timespec left{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    // After an interrupting signal, nanosleep leaves the remaining time in left, so the sleep
    // continues instead of starting over.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
