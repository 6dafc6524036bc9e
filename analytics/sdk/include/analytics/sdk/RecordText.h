#pragma once
// Turns one analytics call into the text of one record, after its checks.
// Pure: reads only its arguments, the clock and the C library's `rand`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "analytics/sdk/PropertiesNode.h"

namespace usage_analytics {

enum class RecordType {
    kTrack,
    kTrackSignup,
    kProfileSet,
    kProfileSetOnce,
    kProfileIncrement,
    kProfileAppend,
};

// "track", "track_signup", "profile_set", ...
const char* RecordTypeName(RecordType type);

struct RecordInput {
    RecordType type = RecordType::kTrack;
    std::string_view eventName;
    const PropertiesNode* properties = nullptr;
    std::string_view distinctId;
    std::string_view originalId;
    // Copied under the record's own properties for "track" and "track_signup".
    const PropertiesNode* superProperties = nullptr;
    bool isLoginId = false;
};

// The record's text, or nullopt when a check refused it (the reason is on
// standard error).
std::optional<std::string> MakeRecordText(const RecordInput& input);

// The 9-digit "_track_id": two draws of `rand` and the last four digits of
// the time in milliseconds.
int64_t NextTrackId(int64_t nowMilliseconds);

}  // namespace usage_analytics
