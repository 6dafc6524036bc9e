#pragma once
// Holds the tracker implementation and keeps every exception of an event
// away from the caller: a refused event is reported by one line
// "Failed to <operation>" on standard output (once the event log exists).

#include <memory>

#include "analytics/tracker/UsageTracker.h"

namespace kelto::usage {

class UsageTrackerWrapper : public UsageTracker {
public:
    explicit UsageTrackerWrapper(std::unique_ptr<UsageTracker> impl);
    ~UsageTrackerWrapper() override;
    UsageTrackerWrapper(const UsageTrackerWrapper&) = delete;
    UsageTrackerWrapper& operator=(const UsageTrackerWrapper&) = delete;

    void trackActivity(const KtContextProperties& context) override;
    void trackLaunch(const KtContextProperties& context) override;
    void trackLogin(const KtUserInfo& user, bool success, const std::string& reason,
                    const KtContextProperties& context) override;
    void trackClick(const KtEventClick& click, const KtContextProperties& context) override;
    void trackView(const KtEventView& view, const KtContextProperties& context) override;
    void trackCashier(const KtEventCashier& cashier, const KtContextProperties& context) override;
    void trackShare(const KtEventShare& share, const KtContextProperties& context) override;
    void trackTask(const KtEventTask& task, const KtContextProperties& context) override;
    void trackFile(const KtEventFile& file, const KtContextProperties& context) override;
    void trackOrder(const KtEventOrder& order, const KtContextProperties& context) override;
    void trackPayment(const KtEventPayment& payment, const KtContextProperties& context) override;
    void trackUninstall(const std::string& reason, const KtContextProperties& context) override;
    void trackCrash(const std::string& reason) override;
    void trackUpdate(const KtEventUpdate& update, const KtContextProperties& context) override;
    void trackAppOpenNotification(const KtEventAppOpenNotification* notification,
                                  const KtContextProperties& context) override;
    void setLocale(const std::string& locale) override;
    std::string getPrimaryDistinctId() override;
    // Always null: the log belongs to the implementation.
    TrackLogger* getTrackLogger() override;

    UsageTracker* implementation() const { return impl_.get(); }

private:
    template <typename Call>
    void Guarded(const char* operation, Call&& call);

    std::unique_ptr<UsageTracker> impl_;
};

}  // namespace kelto::usage
