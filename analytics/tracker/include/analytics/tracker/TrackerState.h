#pragma once
// What one tracker knows about itself between events: identity, paths,
// locale, the deferred user profile and the location. Owned by
// UsageTrackerImpl; identity fields change only on the thread that
// initialises, logs in, pays or shuts the tracker down.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "analytics/sdk/Dispatch.h"
#include "analytics/tracker/KtEvents.h"

namespace kelto::usage {

struct LocationInfo {
    std::string ip;
    std::string country;
    std::string countryCode;
    std::string province;
    std::string city;

    bool known() const { return !ip.empty(); }
};

struct TrackerState {
    bool loggedIn = false;
    bool lightMode = true;  // no background sender and no location client
    std::string userId;
    std::string distinctId;
    std::string primaryDistinctId;
    int32_t vipLevel = 0;
    std::string logFilePath;
    std::string locale;
    std::string storageDirectory;  // ANSI, ends with "\"
    std::string identityFilePath;  // ANSI
    std::string storedCollectorUrl;

    // Shared with flush jobs that may outlive one event call.
    std::shared_ptr<usage_analytics::PendingCounter> pending =
        std::make_shared<usage_analytics::PendingCounter>(0);
    std::shared_ptr<usage_analytics::SenderControl> sender =
        std::make_shared<usage_analytics::SenderControl>();

    std::mutex profileMutex;  // guards the deferred user profile
    KtUserInfo deferredUser;
    int64_t deferredTimeMs = -1;  // -1: none

    LocationInfo location;
};

}  // namespace kelto::usage
