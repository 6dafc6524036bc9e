#include "analytics/sdk/RecordText.h"

#include <cstdlib>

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

// The last `count` characters of the decimal text of `value`.
std::string LastDigits(int64_t value, std::size_t count) {
    std::string digits = std::to_string(value);
    return digits.size() > count ? digits.substr(digits.size() - count) : digits;
}

void AppendKey(std::string& out, const char* key) {
    out += '"';
    out += key;
    out += "\":";
}

}  // namespace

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
    const int r1 = std::rand();
    const int r2 = std::rand();
    const std::string text = LastDigits(r1 % 99 + 100, 2) + LastDigits(r2 % 999 + 1000, 3) +
                             LastDigits(nowMilliseconds, 4);
    return std::strtoll(text.c_str(), nullptr, 10);
}

std::optional<std::string> MakeRecordText(const RecordInput& input) {
    static const PropertiesNode kNoProperties;
    const PropertiesNode& given = input.properties ? *input.properties : kNoProperties;
    if (!CheckProperties(given)) {
        return std::nullopt;
    }
    if (input.type == RecordType::kTrack && !CheckIdentifier(input.eventName, "Event Name")) {
        return std::nullopt;
    }
    if (input.type == RecordType::kTrackSignup && !CheckId(input.originalId, "Original ID")) {
        return std::nullopt;
    }

    PropertiesNode properties;
    if (IsTrackType(input.type) && input.superProperties != nullptr) {
        properties = *input.superProperties;
        properties.Merge(given);
    } else {
        properties = given;
    }

    int64_t timeMilliseconds = 0;
    if (const ValueNode* time = properties.Find(kTimeKey)) {
        const DateTimeValue moment = time->dateTime();
        timeMilliseconds = moment.seconds * kMillisecondsPerSecond + moment.milliseconds;
        properties.Remove(kTimeKey);
    } else {
        timeMilliseconds = platform::UnixTimeMilliseconds();
    }

    std::string project;
    if (const ValueNode* value = properties.Find(kProjectKey)) {
        project = value->text();
        properties.Remove(kProjectKey);
    }

    if (input.isLoginId) {
        properties.SetBool(kLoginKey, true);
    }

    // Keys in byte order: _track_id, distinct_id, event, lib, original_id,
    // project, properties, time, type.
    std::string out;
    out.reserve(256);
    out += '{';
    AppendKey(out, "_track_id");
    AppendJsonInteger(out, NextTrackId(platform::UnixTimeMilliseconds()));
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
    if (!project.empty()) {
        out += ',';
        AppendKey(out, "project");
        AppendJsonString(out, project);
    }
    out += ',';
    AppendKey(out, "properties");
    properties.AppendJson(out);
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
