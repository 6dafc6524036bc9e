/*
 * Turns one event or profile update into the JSON text of a record. MakeRecordText checks the
 * input, then reads the caller's properties over the super properties in a single merged pass. In
 * that pass it lifts $time and $project into top-level fields and inserts $is_login_id where key
 * order puts it. Top-level keys are written in byte order, and _track_id comes from NextTrackId.
 */
#include "analytics/sdk/RecordText.h"

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "analytics/sdk/JsonText.h"
#include "analytics/sdk/Validation.h"
#include "platform/Time.h"

namespace usage_analytics {

namespace {

constexpr char kTimeKey[] = "$time";
constexpr char kProjectKey[] = "$project";
constexpr char kLoginKey[] = "$is_login_id";
constexpr char kLibObject[] = R"({"$lib":"cpp","$lib_method":"code","$lib_version":"0.9"})";
constexpr int64_t kMillisecondsPerSecond = 1000;

bool IsTrackType(RecordType type) {
    return type == RecordType::kTrack || type == RecordType::kTrackSignup;
}

void AppendKey(std::string& out, const char* key) {
    out += '"';
    out += key;
    out += "\":";
}

}  // namespace

// Name written in the record's type field; a value outside the enum falls back to "track".
const char* RecordTypeName(RecordType type) {
    switch (type) {
        case RecordType::kTrack:
            return "track";
        case RecordType::kTrackSignup:
            return "track_signup";
        case RecordType::kProfileSet:
            return "profile_set";
        case RecordType::kProfileSetOnce:
            return "profile_set_once";
        case RecordType::kProfileIncrement:
            return "profile_increment";
        case RecordType::kProfileAppend:
            return "profile_append";
    }
    return "track";
}

int64_t NextTrackId(int64_t nowMilliseconds) {
    // The three parts joined as decimal text and read back: two digits of
    // (r1 mod 99) + 100, three of (r2 mod 999) + 1000, four of the time.
    const int64_t r1 = std::rand();
    const int64_t r2 = std::rand();
    // For the non-negative values std::rand returns, the added 100 and 1000 and the second modulo
    // leave r1 % 99 and r2 % 999 unchanged. Example: r1 = 250, r2 = 5000 and a time ending in 2345
    // give 52, 5 and 2345, so 52 * 10000000 + 5 * 10000 + 2345 = 520052345. The result always
    // stays below 990000000.
    const int64_t high = (r1 % 99 + 100) % 100;
    const int64_t middle = (r2 % 999 + 1000) % 1000;
    const int64_t low = nowMilliseconds % 10000;
    return high * 10000000 + middle * 10000 + low;
}

std::optional<std::string> MakeRecordText(const RecordInput& input) {
    // Empty node used when no properties are given, and as the base for profile records, which
    // ignore super properties.
    static const PropertiesNode kNoProperties;
    const PropertiesNode& given = input.properties ? *input.properties : kNoProperties;
    if (!CheckProperties(given)) {
        return std::nullopt;
    }
    // Only plain events need an identifier-shaped name; sign-up records carry their name unchecked
    // and must pass an original ID instead.
    if (input.type == RecordType::kTrack && !CheckIdentifier(input.eventName, "Event Name")) {
        return std::nullopt;
    }
    if (input.type == RecordType::kTrackSignup && !CheckId(input.originalId, "Original ID")) {
        return std::nullopt;
    }

    // The record's properties: the super properties with the given ones over
    // them (events only), read in place rather than merged into a copy.
    const PropertiesNode& base =
        IsTrackType(input.type) && input.superProperties ? *input.superProperties : kNoProperties;
    const auto findMerged = [&](std::string_view key) {
        const ValueNode* value = given.Find(key);
        return value ? value : base.Find(key);
    };

    const int64_t now = platform::UnixTimeMilliseconds();
    int64_t timeMilliseconds = now;
    if (const ValueNode* time = findMerged(kTimeKey)) {
        // CheckProperties has already required $time to be a DateTime. For example, 1700000000 s
        // and 250 ms give 1700000000250.
        const DateTimeValue moment = time->dateTime();
        timeMilliseconds = moment.seconds * kMillisecondsPerSecond + moment.milliseconds;
    }
    std::string_view project;
    if (const ValueNode* value = findMerged(kProjectKey)) {
        project = value->text();
    }

    // Keys in byte order: _track_id, distinct_id, event, lib, original_id,
    // project, properties, time, type.
    std::string out;
    // Only a capacity hint: about 40 bytes per property, plus the variable fields and 256 for the
    // fixed text.
    out.reserve(40 * (base.size() + given.size()) + input.distinctId.size() +
                input.eventName.size() + input.originalId.size() + project.size() + 256);
    out += '{';
    AppendKey(out, "_track_id");
    AppendJsonInteger(out, NextTrackId(now));
    out += ',';
    AppendKey(out, "distinct_id");
    AppendJsonString(out, input.distinctId);
    if (IsTrackType(input.type)) {
        out += ',';
        AppendKey(out, "event");
        AppendJsonString(out, input.eventName);
    }
    out += ',';
    AppendKey(out, "lib");
    out += kLibObject;
    if (input.type == RecordType::kTrackSignup) {
        out += ',';
        AppendKey(out, "original_id");
        AppendJsonString(out, input.originalId);
    }
    // The project field is left out when $project is absent or empty.
    if (!project.empty()) {
        out += ',';
        AppendKey(out, "project");
        AppendJsonString(out, project);
    }
    out += ',';
    AppendKey(out, "properties");
    out += '{';
    bool first = true;
    bool loginKeyWritten = false;
    const auto appendEntry = [&](std::string_view key, const ValueNode& value) {
        if (key == kTimeKey || key == kProjectKey) {
            return;  // moved into the record itself
        }
        // $is_login_id is written just before the first key at or above it, which keeps the object
        // sorted, and a property of that name is replaced by true. For example, with keys $lib and
        // name it comes first, since "$i" sorts before "$l".
        if (input.isLoginId && !loginKeyWritten && key >= std::string_view(kLoginKey)) {
            loginKeyWritten = true;
            if (!first) {
                out += ',';
            }
            first = false;
            out += "\"$is_login_id\":true";
            if (key == kLoginKey) {
                return;
            }
        }
        if (!first) {
            out += ',';
        }
        first = false;
        out += '"';
        out += key;
        out += "\":";
        value.AppendJson(out);
    };
    // One pass over both sorted objects; the given value wins on equal keys.
    auto low = base.begin();
    auto high = given.begin();
    while (low != base.end() || high != given.end()) {
        // Takes the base entry while its key is strictly smaller; on equal keys the base entry is
        // skipped and the given one is written.
        if (high == given.end() || (low != base.end() && low->first < high->first)) {
            appendEntry(low->first, low->second);
            ++low;
        } else {
            if (low != base.end() && low->first == high->first) {
                ++low;
            }
            appendEntry(high->first, high->second);
            ++high;
        }
    }
    // Covers inputs whose keys all sort before $is_login_id, including no keys at all, in which
    // case no leading comma is written.
    if (input.isLoginId && !loginKeyWritten) {
        out += first ? "" : ",";
        out += "\"$is_login_id\":true";
    }
    out += '}';
    out += ',';
    AppendKey(out, "time");
    AppendJsonInteger(out, timeMilliseconds);
    out += ',';
    AppendKey(out, "type");
    AppendJsonString(out, RecordTypeName(input.type));
    out += '}';
    return out;
}

}  // namespace usage_analytics
