#pragma once
// When records go out. The tracker calls Dispatch after each event; the
// flush job runs on the caller's thread while uploads work and on a new
// detached thread otherwise, so an unreachable collector never blocks the
// caller. Flush jobs run one at a time; the detached ones are counted, so the
// program can wait for them at its end. The counter and control block are
// shared so that a detached job never outlives what it touches.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace usage_analytics {

// Records added since the last successful full flush.
using PendingCounter = std::atomic<int32_t>;

inline constexpr int kFlushNowAttempts = 3;

void Dispatch(std::shared_ptr<PendingCounter> pending, bool flushNow);
// Returns once every flush job that Dispatch started on a thread of its own
// has ended. The program calls it before it releases the transfer library;
// a job ends within its attempts' time-outs.
void WaitForDispatchThreads();

// flushNow: up to 3 full flushes while records are pending; otherwise the
// counter goes up by one.
void RunFlushJob(const std::shared_ptr<PendingCounter>& pending, bool flushNow);

struct SenderControl {
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
};

// The background sender's loop, until `control->stop` is set: flush what is
// pending, wait 10 seconds (50-millisecond steps, left early on stop), call
// `afterWait` (the tracker sends its deferred profile there), flush again.
// Clears `control->running` on leaving.
void RunBackgroundSender(std::shared_ptr<PendingCounter> pending,
                         std::shared_ptr<SenderControl> control, std::function<void()> afterWait);
// Sets `running` and starts the loop on a detached thread; false when no
// thread could be started.
bool StartBackgroundSender(std::shared_ptr<PendingCounter> pending,
                           std::shared_ptr<SenderControl> control, std::function<void()> afterWait);

}  // namespace usage_analytics
