#pragma once
// The tracker's interface: one operation per event kind. The process-wide
// tracker is published by CreateTracker and released by ResetTracker; callers
// on any thread take a copy of the pointer and call through it.

#include <memory>
#include <string>

#include "analytics/tracker/KtContextProperties.h"
#include "analytics/tracker/KtEvents.h"
#include "analytics/tracker/TrackLogger.h"
#include "analytics/tracker/TrackerInitParams.h"

namespace kelto::usage {

class UsageTracker {
public:
    virtual ~UsageTracker() = default;

    virtual void trackActivity(const KtContextProperties& context) = 0;
    virtual void trackLaunch(const KtContextProperties& context) = 0;
    virtual void trackLogin(const KtUserInfo& user, bool success, const std::string& reason,
                            const KtContextProperties& context) = 0;
    virtual void trackClick(const KtEventClick& click, const KtContextProperties& context) = 0;
    virtual void trackView(const KtEventView& view, const KtContextProperties& context) = 0;
    virtual void trackCashier(const KtEventCashier& cashier,
                              const KtContextProperties& context) = 0;
    virtual void trackShare(const KtEventShare& share, const KtContextProperties& context) = 0;
    virtual void trackTask(const KtEventTask& task, const KtContextProperties& context) = 0;
    virtual void trackFile(const KtEventFile& file, const KtContextProperties& context) = 0;
    virtual void trackOrder(const KtEventOrder& order, const KtContextProperties& context) = 0;
    virtual void trackPayment(const KtEventPayment& payment,
                              const KtContextProperties& context) = 0;
    virtual void trackUninstall(const std::string& reason, const KtContextProperties& context) = 0;
    virtual void trackCrash(const std::string& reason) = 0;
    virtual void trackUpdate(const KtEventUpdate& update, const KtContextProperties& context) = 0;
    virtual void trackAppOpenNotification(const KtEventAppOpenNotification* notification,
                                          const KtContextProperties& context) = 0;
    virtual void setLocale(const std::string& locale) = 0;
    virtual std::string getPrimaryDistinctId() = 0;
    virtual TrackLogger* getTrackLogger() = 0;
};

// Creates, initialises and publishes the process-wide tracker (replacing any
// earlier one); a failed initialisation still publishes it. Main thread.
void CreateTracker(const TrackerInitParams& params);
// Releases the process-wide tracker; the last reference runs its shutdown.
void ResetTracker();
// A copy of the process-wide tracker, or null.
std::shared_ptr<UsageTracker> GetTracker();

}  // namespace kelto::usage
