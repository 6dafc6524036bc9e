/*
 * Typed setters on top of the base key store that check or clean each value before storing it with
 * SetValue. A setter that refuses a value leaves any earlier value for that key in place.
 */
#include "analytics/sdk/PropertiesNode.h"

#include <cmath>

#include "ErrorStream.h"
#include "analytics/sdk/PersonalFolders.h"
#include "analytics/sdk/Validation.h"

namespace usage_analytics {

// Takes no nested objects: the call stores nothing.
void PropertiesNode::SetObject(const std::string& /*key*/, const utils::ObjectNode& /*value*/) {}

bool PropertiesNode::SetNumber(std::string_view key, double value) {
    // NaN and infinities are refused with an error line, since JSON numbers cannot express them.
    if (!std::isfinite(value)) {
        WriteErrorLine("Number property '" + std::string(key) + "' is not a finite number.");
        return false;
    }
    SetValue(key, ValueNode::Number(value));
    return true;
}

void PropertiesNode::SetNumber(std::string_view key, int32_t value) {
    SetValue(key, ValueNode::Integer(value));
}

bool PropertiesNode::SetString(std::string_view key, std::string_view value) {
    // Personal folders are hidden first, so the length and UTF-8 checks apply to the text that is
    // actually stored.
    std::string text = HidePersonalFolders(value);
    if (!CheckStringValue(key, text)) {
        return false;
    }
    SetValue(key, ValueNode::String(std::move(text)));
    return true;
}

bool PropertiesNode::SetString(std::string_view key, const char* value) {
    // A null pointer is refused without an error line.
    if (value == nullptr) {
        return false;
    }
    return SetString(key, std::string_view(value));
}

void PropertiesNode::SetBool(std::string_view key, bool value) {
    SetValue(key, ValueNode::Boolean(value));
}

void PropertiesNode::SetList(std::string_view key, std::vector<std::string> values) {
    // List items get the folder hiding but none of the string checks.
    for (std::string& value : values) {
        value = HidePersonalFolders(value);
    }
    SetValue(key, ValueNode::List(std::move(values)));
}

void PropertiesNode::SetDateTime(std::string_view key, int64_t seconds, int32_t milliseconds) {
    SetValue(key, ValueNode::DateTime(seconds, milliseconds));
}

void PropertiesNode::Merge(const PropertiesNode& other) {
    MergeFrom(other);
}

}  // namespace usage_analytics
