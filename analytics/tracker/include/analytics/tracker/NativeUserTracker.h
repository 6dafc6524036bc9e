#pragma once
// How each user-profile property is written — once only, overwritten or
// accumulated — by a fixed table of keys. Each entry point writes exactly one
// profile record or raises KtException (unknown key, or a mode its value
// cannot take). Any thread.

#include <cstdint>
#include <string>

namespace kelto::usage {

class NativeUserTracker {
public:
    enum class Mode { SetOnce, Set, Increment, Append };

    static void ProfileUserPropertyString(const std::string& key, const std::string& value);
    static void ProfileUserPropertyNumber(const std::string& key, int32_t value);
    static void ProfileUserPropertyNumber(const std::string& key, double value);
    // Seconds, or milliseconds from 157 789 440 000 on.
    static void ProfileUserPropertyDateTime(const std::string& key, int64_t value);
    // One record per non-empty location text when the location client has a
    // location; the number of records written.
    static int ProfileLocation();

    // The key's mode; raises "Not supported user property [key]!" for an unknown key.
    static Mode ModeOf(const std::string& key, const char* functionName);
};

}  // namespace kelto::usage
