#pragma once
// The properties of one record, and the super properties copied into every
// event. Flat: nested objects are ignored. String values (and list entries)
// have the user's folders replaced by placeholders (PersonalFolders.h), then
// are checked (length and strict UTF-8); a refused value leaves the object
// unchanged and is reported on standard error.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/sdk/ObjectNode.h"

namespace usage_analytics {

class PropertiesNode : public utils::ObjectNode {
public:
    // Properties never hold nested objects.
    void SetObject(const std::string& key, const utils::ObjectNode& value) override;

    // A value that is not finite (NaN, infinity) has no JSON form: refused.
    bool SetNumber(std::string_view key, double value);
    void SetNumber(std::string_view key, int32_t value);
    // False when the value is refused (too long or not valid UTF-8).
    bool SetString(std::string_view key, std::string_view value);
    bool SetString(std::string_view key, const char* value);
    void SetBool(std::string_view key, bool value);
    void SetList(std::string_view key, std::vector<std::string> values);
    void SetDateTime(std::string_view key, int64_t seconds, int32_t milliseconds);
    // Every entry of `other`, replacing equal keys.
    void Merge(const PropertiesNode& other);
};

}  // namespace usage_analytics
