/*
 * Runs a detached sender thread that flushes the records counted in a shared pending counter about
 * every ten seconds, until the control's stop flag is set. Counter and control are shared
 * pointers, so they outlive the caller that started the thread.
 */
#include <system_error>
#include <thread>

#include "analytics/sdk/Dispatch.h"
#include "analytics/sdk/Sdk.h"
#include "platform/Threads.h"

namespace usage_analytics {

namespace {

// 200 steps of 50 ms make a ten-second pause, and a stop is noticed within one step.
constexpr int kWaitSteps = 200;
constexpr uint32_t kWaitStepMilliseconds = 50;

void FlushPending(PendingCounter& pending) {
    // The counter is cleared only when the flush worked; after a failure it keeps its count and
    // the next round retries.
    if (pending.load() > 0 && Sdk::FlushAll()) {
        pending.store(0);
    }
}

}  // namespace

void RunBackgroundSender(std::shared_ptr<PendingCounter> pending,
                         std::shared_ptr<SenderControl> control, std::function<void()> afterWait) {
    while (!control->stop.load()) {
        FlushPending(*pending);
        for (int step = 0; step < kWaitSteps && !control->stop.load(); ++step) {
            platform::Sleep(kWaitStepMilliseconds);
        }
        if (afterWait) {
            afterWait();
        }
        FlushPending(*pending);
    }
    control->running.store(false);
}

bool StartBackgroundSender(std::shared_ptr<PendingCounter> pending,
                           std::shared_ptr<SenderControl> control,
                           std::function<void()> afterWait) {
    // This is set before the thread exists, so a check straight after the call sees a sender; it
    // is undone when no thread can be made.
    control->running.store(true);
    try {
        std::thread(RunBackgroundSender, std::move(pending), control, std::move(afterWait))
            .detach();
    } catch (const std::system_error&) {
        control->running.store(false);
        return false;
    }
    return true;
}

}  // namespace usage_analytics
