#pragma once
// Client of the location service: once per process, on a detached thread of
// its own, asks for the machine's public address and coarse location with a
// signed POST, every 5 seconds until it has an answer or is stopped.
// Any thread may start, stop or ask; the location is guarded by a mutex that
// readers only try to take.

#include <string>

#include "analytics/tracker/TrackerState.h"

namespace kelto::usage {

class KtLocationTime {
public:
    static constexpr const char* kServicePath = "/api/location_and_time";
    static constexpr const char* kDefaultServiceUrl =
        "https://location.quibex.invalid/api/location_and_time";
    // When set, the service address (a bare "http://host:port" gets the service path).
    static constexpr const char* kServiceUrlVariable = "QUIBEX_LOCATION_URL";

    // Starts the lookup thread unless one runs or a location is held.
    static void start();
    // Ends the lookup thread (within about 100 milliseconds) and releases the client.
    static void stop();
    // True and the five texts when the location is known and the mutex is free.
    static bool hasLocation(LocationInfo* location);

    // The request's parts, for a given second.
    static std::string ServiceUrl();
    static std::string Credential(const std::string& timeText);
    // Stores the reply's string members into `location`; false when the
    // reply is not an object or lacks the text "country".
    static bool ParseReply(const std::string& body, LocationInfo* location);
};

}  // namespace kelto::usage
