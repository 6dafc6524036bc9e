#pragma once
// The tracker on top of the analytics library: checks each typed event,
// builds its properties with the caller's context, records it, runs its
// user-profile steps and dispatches it by the event's sending policy.
// Events may come from any thread; init and the destructor (the shutdown
// with its final flushes) run on the thread that creates and releases the
// process-wide tracker. Operations raise KtException for refused events.

#include <memory>
#include <string>

#include "analytics/sdk/PropertiesNode.h"
#include "analytics/tracker/TrackerState.h"
#include "analytics/tracker/UsageTracker.h"

namespace kelto::usage {

inline constexpr const char* kTrackerSdkVersion = "3.3.8";
inline constexpr const char* kInstallSource = "android_id=123##imei=1234##mac=123";

class UsageTrackerImpl : public UsageTracker {
public:
    explicit UsageTrackerImpl(const TrackerInitParams& params);
    ~UsageTrackerImpl() override;
    UsageTrackerImpl(const UsageTrackerImpl&) = delete;
    UsageTrackerImpl& operator=(const UsageTrackerImpl&) = delete;

    // The initialisation steps in order; raises KtException where one fails.
    void init();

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
    TrackLogger* getTrackLogger() override;

    const TrackerState& state() const { return *state_; }
    const std::string& collectorUrl() const { return collectorUrl_; }

private:
    usage_analytics::PropertiesNode PresetSuperProperties() const;
    // After the event is recorded: optionally count it, then dispatch.
    void Send(bool countFirst, bool flushNow);
    void SendDeferredUserProfile();

    // User-profile steps of the activity, launch, login and payment events.
    void ProfileActivity();
    void ProfileLaunch();
    void ProfileLogin(const KtUserInfo& user);
    void ProfilePayment(float paidAmount);
    void ProfileUser(const KtUserInfo& user, int64_t timeMs);
    void AddPending(int32_t records);

    std::string collectorUrl_;
    std::string appName_;
    std::string appVersion_;
    std::string appStore_;
    std::string downloadAppId_;
    std::string downloadAppVersion_;
    KtEdition edition_;
    std::unique_ptr<NativeTrackLogger> logger_;
    std::unique_ptr<TrackerState> state_;
};

}  // namespace kelto::usage
