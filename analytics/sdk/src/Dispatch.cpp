#include "analytics/sdk/Dispatch.h"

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
}  // namespace

std::mutex& FlushJobLock() {
    static std::mutex lock;
    return lock;
}

void RunFlushJob(const std::shared_ptr<PendingCounter>& pending, bool flushNow) {
    std::lock_guard<std::mutex> guard(FlushJobLock());
    if (!flushNow) {
        platform::Sleep(kDeferPauseMilliseconds);
        pending->fetch_add(1);
        return;
    }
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
    try {
        std::thread([pending, flushNow] { RunFlushJob(pending, flushNow); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the caller's thread does the job.
        RunFlushJob(pending, flushNow);
    }
}

}  // namespace usage_analytics
