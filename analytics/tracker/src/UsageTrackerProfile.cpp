// The user-profile steps that follow the activity, launch, login and payment events.
#include "analytics/sdk/Sdk.h"
#include "analytics/tracker/DeviceProperties.h"
#include "analytics/tracker/KtLocationTime.h"
#include "analytics/tracker/NativeUserTracker.h"
#include "analytics/tracker/UsageTrackerImpl.h"
#include "platform/Time.h"

namespace kelto::usage {

namespace {

using Profile = NativeUserTracker;

// Writes the same time to the first-visit and last-visit properties, which is three date-time
// records per call; callers add their pending-record counts after it.
void VisitDates(int64_t timeMs) {
    Profile::ProfileUserPropertyDateTime("$first_visit_time", timeMs);
    Profile::ProfileUserPropertyDateTime("kt_first_visit_date", timeMs);
    Profile::ProfileUserPropertyDateTime("kt_last_visit_date", timeMs);
}

int64_t NowMs() {
    return platform::UnixTimeMilliseconds();
}

// The user fields hold seconds; for example, 90 becomes 90000 milliseconds.
int64_t SecondsToMs(int64_t seconds) {
    return seconds * 1000;
}

}  // namespace

// Records the visit dates and the OS, store, app and version properties from this tracker's
// members, then adds ProfileLocation's return value to the pending count.
void UsageTrackerImpl::ProfileActivity() {
    VisitDates(NowMs());
    Profile::ProfileUserPropertyString("kt_os", kOsName);
    Profile::ProfileUserPropertyString("kt_os_version", OsVersionName());
    Profile::ProfileUserPropertyString("kt_app_store", appStore_);
    Profile::ProfileUserPropertyString("kt_app_platform", kOsName);
    Profile::ProfileUserPropertyString("kt_last_app_id", appName_);
    Profile::ProfileUserPropertyString("kt_last_app_version", appVersion_);
    Profile::ProfileUserPropertyString("$ios_install_source", kInstallSource);
    AddPending(9 + Profile::ProfileLocation());
}

void UsageTrackerImpl::ProfileLaunch() {
    // No launch profile is written until shared state holds a user id.
    if (state_->userId.empty()) {
        return;
    }
    VisitDates(NowMs());
    AddPending(4 + Profile::ProfileLocation());
}

void UsageTrackerImpl::ProfileLogin(const KtUserInfo& user) {
    // With a location available now, the profile goes out at once; otherwise the user and time
    // wait in shared state for SendDeferredUserProfile.
    if (KtLocationTime::hasLocation(nullptr)) {
        ProfileUser(user, NowMs());
        return;
    }
    // try_to_lock never blocks, so when another thread holds profileMutex this login is not
    // stored.
    std::unique_lock<std::mutex> lock(state_->profileMutex, std::try_to_lock);
    if (lock.owns_lock()) {
        state_->deferredUser = user;
        state_->deferredTimeMs = NowMs();
    }
}

// Each property write bumps records, so AddPending gets the count written. Id, name, type and VIP
// level are always written; the rest are written only for a non-empty string or positive seconds.
// For example, a user with only id and name gives 4 plus the location's records.
void UsageTrackerImpl::ProfileUser(const KtUserInfo& user, int64_t timeMs) {
    int records = 0;
    auto text = [&records](const char* key, const std::string& value) {
        Profile::ProfileUserPropertyString(key, value);
        ++records;
    };
    auto textIfSet = [&text](const char* key, const std::string& value) {
        if (!value.empty())
            text(key, value);
    };
    auto dateIfSet = [&records](const char* key, int64_t seconds) {
        if (seconds > 0) {
            Profile::ProfileUserPropertyDateTime(key, SecondsToMs(seconds));
            ++records;
        }
    };
    text("kt_user_id", user.userId);
    text("kt_user_name", user.userName);
    Profile::ProfileUserPropertyNumber("kt_user_type", static_cast<int32_t>(user.userType));
    ++records;
    textIfSet("kt_user_nickname", user.nickname);
    textIfSet("kt_user_portrait", user.portrait);
    textIfSet("kt_user_mobilephone", user.mobilePhone);
    textIfSet("kt_user_email", user.email);
    textIfSet("kt_user_weixin", user.weixinId);
    textIfSet("kt_user_qq", user.qqId);
    textIfSet("kt_user_did", user.did);
    dateIfSet("kt_user_created", user.created);
    textIfSet("kt_user_last_ip", user.lastIp);
    dateIfSet("kt_user_last_login", user.lastLogin);
    Profile::ProfileUserPropertyNumber("kt_user_vip_level", user.vipLevel);
    ++records;
    dateIfSet("kt_user_vip_enddate", user.vipEndDate);
    records += Profile::ProfileLocation();
    AddPending(records);

    // A non-positive time falls back to now; the deferred path passes the time stored at login.
    VisitDates(timeMs > 0 ? timeMs : NowMs());
    AddPending(3);
}

// Copies the deferred user out under the lock and sets deferredTimeMs to -1, so each stored login
// is sent at most once, and the profile is written after the lock is released. A busy mutex or a
// non-positive stored time returns without touching state.
void UsageTrackerImpl::SendDeferredUserProfile() {
    KtUserInfo user;
    int64_t timeMs = -1;
    {
        std::unique_lock<std::mutex> lock(state_->profileMutex, std::try_to_lock);
        if (!lock.owns_lock() || state_->deferredTimeMs <= 0) {
            return;
        }
        user = state_->deferredUser;
        timeMs = state_->deferredTimeMs;
        state_->deferredTimeMs = -1;
    }
    ProfileUser(user, timeMs);
    Send(false, true);
}

void UsageTrackerImpl::ProfilePayment(float paidAmount) {
    // Both paid dates get the same current time, and the count is written as 1.
    Profile::ProfileUserPropertyNumber("kt_paid_count", 1);
    Profile::ProfileUserPropertyNumber("kt_consumption", static_cast<double>(paidAmount));
    const int64_t now = NowMs();
    Profile::ProfileUserPropertyDateTime("kt_first_paid_date", now);
    Profile::ProfileUserPropertyDateTime("kt_last_paid_date", now);
    AddPending(4 + Profile::ProfileLocation());
}

}  // namespace kelto::usage
