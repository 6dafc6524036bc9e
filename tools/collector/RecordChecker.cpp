/*
 * Parses a batch with a strict JSON reader, requires a non-empty array, and runs CheckRecord on
 * each element in order. CheckRecord tests the record's keys and its type-dependent fields, then
 * hands the properties object to CheckProperties. The first problem found ends the check, clears
 * the records gathered so far and is reported with the record's index, so a batch is accepted
 * whole or not at all. Each accepted record's text is cut from the input by the reader's byte
 * offsets rather than written out again, so it stays byte for byte as sent.
 */
#include "RecordChecker.h"

#include <json/json.h>

#include <memory>
#include <set>

namespace quibex::collector {

namespace {

// Upper bound for _track_id; with the lower bound of 0, at most nine decimal digits pass.
constexpr Json::Int64 kMaxTrackId = 999999999;
constexpr std::size_t kMaxIdentifierBytes = 100;
constexpr std::size_t kMaxIdBytes = 255;

// The only top-level keys a record may carry; any other key refuses the record.
const std::set<std::string> kRecordKeys = {"_track_id",  "distinct_id", "event",
                                           "lib",        "original_id", "project",
                                           "properties", "time",        "type"};
// Track types must carry an "event" and profile types must not; only "track_signup" may carry an
// "original_id".
const std::set<std::string> kTrackTypes = {"track", "track_signup"};
const std::set<std::string> kProfileTypes = {"profile_set", "profile_set_once", "profile_increment",
                                             "profile_append"};

// Only integral JSON numbers count; text such as 5.0 parses as a real value and is refused.
bool IsInteger(const Json::Value& value) {
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

// Takes 1 to 100 bytes of ASCII letters, '$' and '_', with digits allowed after the first byte:
// "$lib" and "a1" pass, while "1a", "a-b" and any non-ASCII byte fail.
bool IsIdentifier(const std::string& text) {
    if (text.empty() || text.size() > kMaxIdentifierBytes) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!(letter || c == '$' || c == '_' || (i > 0 && digit))) {
            return false;
        }
    }
    return true;
}

// A non-empty string of at most 255 bytes; a number such as 42 fails even though it could be
// printed as an id.
bool IsId(const Json::Value& value) {
    return value.isString() && !value.asString().empty() && value.asString().size() <= kMaxIdBytes;
}

std::string CheckProperties(const Json::Value& properties) {
    if (!properties.isObject()) {
        return "\"properties\" is not an object";
    }
    for (const std::string& key : properties.getMemberNames()) {
        if (!IsIdentifier(key)) {
            return "property key \"" + key + "\" is not a valid name";
        }
        // These two names pass IsIdentifier, so they are refused by name here.
        if (key == "$time" || key == "$project") {
            return "property \"" + key + "\" belongs in the record, not in its properties";
        }
        const Json::Value& value = properties[key];
        // List values may hold only strings; an empty list passes.
        if (value.isArray()) {
            for (const Json::Value& item : value) {
                if (!item.isString()) {
                    return "list property \"" + key + "\" holds a value that is not a string";
                }
            }
        } else if (!(value.isString() || value.isBool() || value.isNumeric())) {
            return "property \"" + key + "\" is neither string, number, boolean nor list";
        }
    }
    return "";
}

std::string CheckRecord(const Json::Value& record) {
    if (!record.isObject()) {
        return "not an object";
    }
    for (const std::string& key : record.getMemberNames()) {
        if (!kRecordKeys.count(key)) {
            return "unknown key \"" + key + "\"";
        }
    }
    const Json::Value& type = record["type"];
    if (!type.isString() ||
        !(kTrackTypes.count(type.asString()) || kProfileTypes.count(type.asString()))) {
        return "\"type\" is missing or unknown";
    }
    const bool isTrack = kTrackTypes.count(type.asString()) > 0;
    const Json::Value& trackId = record["_track_id"];
    // Accepts 0 through 999999999 inclusive: -1 and 1000000000 both fail.
    if (!IsInteger(trackId) || trackId.asInt64() < 0 || trackId.asInt64() > kMaxTrackId) {
        return "\"_track_id\" is not a 9-digit integer";
    }
    if (!IsId(record["distinct_id"])) {
        return "\"distinct_id\" is not a string of 1 to 255 bytes";
    }
    if (isTrack) {
        // Indexing a const Value yields null for a missing key, so a missing "event" fails
        // isString.
        if (!record["event"].isString() || !IsIdentifier(record["event"].asString())) {
            return "\"event\" is missing or not a valid name";
        }
    } else if (record.isMember("event")) {
        return "a profile record has an \"event\"";
    }
    if (type.asString() == "track_signup") {
        if (!IsId(record["original_id"])) {
            return "\"original_id\" is missing or not a string of 1 to 255 bytes";
        }
    } else if (record.isMember("original_id")) {
        return "only a sign-up has an \"original_id\"";
    }
    const Json::Value& lib = record["lib"];
    // The three string checks together with size() == 3 mean exactly these keys and no others.
    if (!lib.isObject() || !lib["$lib"].isString() || !lib["$lib_method"].isString() ||
        !lib["$lib_version"].isString() || lib.size() != 3) {
        return "\"lib\" is not {\"$lib\", \"$lib_method\", \"$lib_version\"}";
    }
    // "project" is optional, but when present it must be a non-empty string.
    if (record.isMember("project") &&
        (!record["project"].isString() || record["project"].asString().empty())) {
        return "\"project\" is not a non-empty string";
    }
    if (!IsInteger(record["time"])) {
        return "\"time\" is not an integer";
    }
    // "properties" must be present; an empty object {} then passes CheckProperties.
    if (!record.isMember("properties")) {
        return "no \"properties\"";
    }
    return CheckProperties(record["properties"]);
}

}  // namespace

CheckedBatch CheckBatch(std::string_view json) {
    CheckedBatch batch;
    Json::CharReaderBuilder builder;
    // Strict mode refuses comments, duplicate keys and text after the root value, so only plain
    // JSON reaches the record checks.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string parseError;
    if (!reader->parse(json.data(), json.data() + json.size(), &root, &parseError)) {
        batch.error = "not JSON: " + parseError;
        return batch;
    }
    if (!root.isArray()) {
        batch.error = "not a JSON array";
        return batch;
    }
    if (root.empty()) {
        batch.error = "an empty batch";
        return batch;
    }
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        const std::string problem = CheckRecord(root[i]);
        if (!problem.empty()) {
            batch.error = "record " + std::to_string(i) + ": " + problem;
            // Records from earlier elements are dropped, so a refused batch never returns partial
            // results.
            batch.records.clear();
            return batch;
        }
        // The offsets are byte positions in `json` around the element's text: in [{"a":1}] the
        // first element runs from 1 to 8, and substr(1, 7) gives {"a":1}.
        const auto start = static_cast<std::size_t>(root[i].getOffsetStart());
        const auto limit = static_cast<std::size_t>(root[i].getOffsetLimit());
        batch.records.emplace_back(json.substr(start, limit - start));
    }
    // Set only once every record has passed.
    batch.ok = true;
    return batch;
}

}  // namespace quibex::collector
