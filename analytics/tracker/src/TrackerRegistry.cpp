// The process-wide tracker.
#include <memory>
#include <mutex>

#include "analytics/tracker/UsageTracker.h"
#include "analytics/tracker/UsageTrackerImpl.h"
#include "analytics/tracker/UsageTrackerWrapper.h"

namespace kelto::usage {

namespace {

std::mutex gTrackerMutex;
// Never destroyed: a tracker the program did not release (analytics turned
// off after the start) must not run its shutdown, nor outlive the analytics
// library, while static objects are torn down at exit.
std::shared_ptr<UsageTracker>& gTracker = *new std::shared_ptr<UsageTracker>();

std::shared_ptr<UsageTracker> TakeTracker() {
    std::lock_guard<std::mutex> lock(gTrackerMutex);
    return std::exchange(gTracker, nullptr);
}

}  // namespace

void CreateTracker(const TrackerInitParams& params) {
    // The earlier tracker shuts down first: its shutdown destroys the
    // analytics instance, which the new tracker must create afresh.
    TakeTracker().reset();
    auto impl = std::make_unique<UsageTrackerImpl>(params);
    try {
        impl->init();
    } catch (...) {
        // A tracker that failed to initialise is still published; its events record nothing.
    }
    auto wrapper = std::make_shared<UsageTrackerWrapper>(std::move(impl));
    std::lock_guard<std::mutex> lock(gTrackerMutex);
    gTracker = std::move(wrapper);
}

void ResetTracker() {
    TakeTracker().reset();
}

std::shared_ptr<UsageTracker> GetTracker() {
    std::lock_guard<std::mutex> lock(gTrackerMutex);
    return gTracker;
}

}  // namespace kelto::usage
