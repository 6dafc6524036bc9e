/*
 * Maps each supported user-profile key to one write mode and routes typed profile writes to the
 * matching Sdk call. KeyTable fixes the modes, and ModeOf looks a key up, raising a KtException
 * for an unknown key. The string, number and date-time writers each switch on that mode and raise
 * for modes their value type cannot take. ProfileLocation feeds the known location fields through
 * the string writer.
 */
#include "analytics/tracker/NativeUserTracker.h"

#include <unordered_map>

#include "analytics/sdk/PropertiesNode.h"
#include "analytics/sdk/Sdk.h"
#include "analytics/tracker/DeviceProperties.h"
#include "analytics/tracker/KtException.h"
#include "analytics/tracker/KtLocationTime.h"

namespace kelto::usage {

namespace {

using Mode = NativeUserTracker::Mode;
using usage_analytics::Sdk;

// Built once, under the one-time initialisation of function-local data.
const std::unordered_map<std::string, Mode>& KeyTable() {
    // The lambda runs once, on the first call. A key listed in two loops would keep the mode of
    // the later loop, since each assignment overwrites the earlier one.
    static const std::unordered_map<std::string, Mode> table = [] {
        std::unordered_map<std::string, Mode> keys;
        for (const char* key : {"$first_visit_time", "kt_first_visit_date", "$ios_install_source",
                                "kt_first_paid_date"}) {
            keys[key] = Mode::SetOnce;
        }
        for (const char* key : {"kt_visit_count", "kt_paid_count", "kt_consumption"}) {
            keys[key] = Mode::Increment;
        }
        for (const char* key : {"kt_label",
                                "kt_os",
                                "kt_os_version",
                                "kt_manufacturer",
                                "kt_model",
                                "kt_app_store",
                                "kt_app_platform",
                                "kt_last_app_id",
                                "kt_last_app_version",
                                "kt_carrier",
                                "kt_last_visit_date",
                                "aurora_pushid",
                                "kt_user_id",
                                "kt_user_name",
                                "kt_user_type",
                                "kt_user_nickname",
                                "kt_user_portrait",
                                "kt_user_mobilephone",
                                "kt_user_email",
                                "kt_user_weixin",
                                "kt_user_qq",
                                "kt_user_did",
                                "kt_user_created",
                                "kt_user_last_login",
                                "kt_user_last_ip",
                                "kt_user_vip_level",
                                "kt_user_vip_enddate",
                                "idfa",
                                "imei",
                                "android_id",
                                "oaid",
                                "kt_ip",
                                "kt_country_code",
                                "kt_country",
                                "kt_province",
                                "kt_city",
                                "kt_last_paid_date"}) {
            keys[key] = Mode::Set;
        }
        return keys;
    }();
    return table;
}

// Both ProfileUserPropertyNumber overloads share this, so Value is int32_t or double and picks the
// Sdk overload of that type. For example, "kt_visit_count" with 1 goes to IncrementProfile, and
// "kt_model" with 1.0 goes to SetProfile.
template <typename Value>
void WriteNumber(const std::string& key, Value value) {
    constexpr const char* kFunction = "ProfileUserPropertyNumber";
    switch (NativeUserTracker::ModeOf(key, kFunction)) {
        case Mode::SetOnce:
            Sdk::SetProfileOnce(key, value);
            break;
        case Mode::Set:
            Sdk::SetProfile(key, value);
            break;
        case Mode::Increment:
            Sdk::IncrementProfile(key, value);
            break;
        case Mode::Append:
            // A number cannot join a list, so Append is refused here instead of being passed on.
            RaiseKtException(
                "user property [" + key + "] is number value, it cannot be append to list!",
                kFunction);
    }
}

}  // namespace

// Looks the key up by exact match, so any difference in case or spacing counts as unsupported.
// functionName only labels the exception.
NativeUserTracker::Mode NativeUserTracker::ModeOf(const std::string& key,
                                                  const char* functionName) {
    const auto& table = KeyTable();
    const auto found = table.find(key);
    if (found == table.end()) {
        RaiseKtException("Not supported user property [" + key + "]!", functionName);
    }
    return found->second;
}

// Strings may be set, set once or appended, but not incremented. For example, "kt_city" goes to
// SetProfile and "$first_visit_time" goes to SetProfileOnce.
void NativeUserTracker::ProfileUserPropertyString(const std::string& key,
                                                  const std::string& value) {
    constexpr const char* kFunction = "ProfileUserPropertyString";
    switch (ModeOf(key, kFunction)) {
        case Mode::SetOnce:
            Sdk::SetProfileOnce(key, value);
            break;
        case Mode::Set:
            Sdk::SetProfile(key, value);
            break;
        case Mode::Append:
            Sdk::AppendProfile(key, value);
            break;
        case Mode::Increment:
            RaiseKtException(
                "user property [" + key + "] is string type value, it cannot be accumulated!",
                kFunction);
    }
}

void NativeUserTracker::ProfileUserPropertyNumber(const std::string& key, int32_t value) {
    WriteNumber(key, value);
}

void NativeUserTracker::ProfileUserPropertyNumber(const std::string& key, double value) {
    WriteNumber(key, value);
}

// Accepts only Set and SetOnce keys. The value is split by SplitSecondsOrMilliseconds and stored
// in a PropertiesNode as a date-time, so the Sdk receives a node instead of the key/value
// overloads the other writers use.
void NativeUserTracker::ProfileUserPropertyDateTime(const std::string& key, int64_t value) {
    constexpr const char* kFunction = "ProfileUserPropertyDateTime";
    const Mode mode = ModeOf(key, kFunction);
    if (mode == Mode::Increment || mode == Mode::Append) {
        // The message names which of the two refused modes was met.
        RaiseKtException("user property [" + key + "] is date time value, it cannot be " +
                             (mode == Mode::Increment ? "accumulated!" : "append to list!"),
                         kFunction);
    }
    const SplitTime split = SplitSecondsOrMilliseconds(value);
    usage_analytics::PropertiesNode properties;
    properties.SetDateTime(key, split.seconds, split.milliseconds);
    if (mode == Mode::SetOnce) {
        Sdk::SetProfileOnce(properties);
    } else {
        Sdk::SetProfile(properties);
    }
}

// Returns how many location fields were written. That is 0 when no location is available, and
// otherwise one per non-empty field: for example, only ip and city known gives 2. Each of these
// keys is in the Set list, so every write replaces the stored value.
int NativeUserTracker::ProfileLocation() {
    LocationInfo location;
    if (!KtLocationTime::hasLocation(&location)) {
        return 0;
    }
    int written = 0;
    // The entries hold references into location, which lives until the function returns, so no
    // string is copied.
    const struct {
        const char* key;
        const std::string& value;
    } kFields[] = {
        {"kt_ip", location.ip},
        {"kt_country", location.country},
        {"kt_country_code", location.countryCode},
        {"kt_province", location.province},
        {"kt_city", location.city},
    };
    for (const auto& field : kFields) {
        // Empty fields are neither written nor counted.
        if (!field.value.empty()) {
            ProfileUserPropertyString(field.key, field.value);
            ++written;
        }
    }
    return written;
}

}  // namespace kelto::usage
