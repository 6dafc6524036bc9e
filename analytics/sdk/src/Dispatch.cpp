/*
 * Schedules flush jobs on the caller's thread when the last upload succeeded, otherwise on a
 * detached thread that is counted so WaitForDispatchThreads can block until all have ended. Every
 * job runs under FlushJobLock, one at a time. A deferred job only raises the pending count, and an
 * immediate one retries the full flush while records are pending.
 */
#include "analytics/sdk/Dispatch.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "FlushJobLock.h"
#include "analytics/sdk/Sdk.h"
#include "analytics/sdk/SendState.h"
#include "platform/DebugOutput.h"
#include "platform/Threads.h"

namespace usage_analytics {

namespace {
constexpr uint32_t kRetryPauseMilliseconds = 1;
constexpr uint32_t kDeferPauseMilliseconds = 1;

// The detached flush jobs still running; the program waits for them before
// it releases the transfer library they use.
struct DetachedJobs {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
};

DetachedJobs& TheDetachedJobs() {
    static DetachedJobs jobs;
    return jobs;
}

void JobStarted() {
    DetachedJobs& jobs = TheDetachedJobs();
    std::lock_guard<std::mutex> guard(jobs.lock);
    ++jobs.running;
}

void JobEnded() {
    DetachedJobs& jobs = TheDetachedJobs();
    {
        std::lock_guard<std::mutex> guard(jobs.lock);
        --jobs.running;
    }
    jobs.ended.notify_all();
}

}  // namespace

std::mutex& FlushJobLock() {
    static std::mutex lock;
    return lock;
}

void RunFlushJob(const std::shared_ptr<PendingCounter>& pending, bool flushNow) {
    std::lock_guard<std::mutex> guard(FlushJobLock());
    // A deferred job only adds one to the pending count and leaves the upload to a later flush.
    if (!flushNow) {
        platform::Sleep(kDeferPauseMilliseconds);
        pending->fetch_add(1);
        return;
    }
    // This makes up to kFlushNowAttempts full flushes and stops early when nothing is pending,
    // pausing 1 ms after each failure. After the last failure the count is left for the next
    // flush.
    for (int attempt = 0; attempt < kFlushNowAttempts && pending->load() > 0; ++attempt) {
        if (Sdk::FlushAll()) {
            pending->store(0);
            return;
        }
        platform::Sleep(kRetryPauseMilliseconds);
    }
}

void Dispatch(std::shared_ptr<PendingCounter> pending, bool flushNow) {
    if (LastSendOk()) {
        RunFlushJob(pending, flushNow);
        return;
    }
    // OutputDebugString adds no line break of its own.
    platform::OutputDebugTextNarrow("[Usage] Sending messages asynchronously\n");
    // The job is counted before the thread starts, so a wait that begins meanwhile already
    // includes it.
    JobStarted();
    try {
        std::thread([pending, flushNow]() mutable {
            {
                // The counter is dropped before JobEnded, so once the wait returns no job still
                // holds it.
                const std::shared_ptr<PendingCounter> held = std::move(pending);
                RunFlushJob(held, flushNow);
            }
            platform::OutputDebugTextNarrow("[Usage] Asynchronous sending ended\n");
            JobEnded();
        }).detach();
    } catch (const std::system_error&) {
        // This undoes the count, since no thread will ever end it.
        JobEnded();
        // No thread to be had: the caller's thread does the job.
        RunFlushJob(pending, flushNow);
    }
}

void WaitForDispatchThreads() {
    DetachedJobs& jobs = TheDetachedJobs();
    std::unique_lock<std::mutex> guard(jobs.lock);
    jobs.ended.wait(guard, [&] { return jobs.running == 0; });
}

}  // namespace usage_analytics
