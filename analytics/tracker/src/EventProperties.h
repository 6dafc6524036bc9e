#pragma once
// Builds the properties of one event: texts with or without UTF-8
// normalisation, optional values only when present, and the caller's context.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analytics/sdk/PropertiesNode.h"
#include "analytics/tracker/KtContextProperties.h"

namespace kelto::usage {

class EventProperties {
public:
    // Normalised text (n).
    void Text(const std::string& key, const std::string& value);
    void TextIfSet(const std::string& key, const std::string& value);
    // Unchanged text (raw).
    void RawText(const std::string& key, const std::string& value);
    void RawTextIfSet(const std::string& key, const std::string& value);
    void Number(const std::string& key, double value);
    void Integer(const std::string& key, int32_t value);
    void Bool(const std::string& key, bool value);
    void FirstTime() { Bool("$is_first_time", true); }
    template <typename T>
    void NumberIfSet(const std::string& key, const std::shared_ptr<T>& value) {
        if (value) {
            Number(key, static_cast<double>(*value));
        }
    }
    void IntegerIfSet(const std::string& key, const std::shared_ptr<int32_t>& value) {
        if (value) {
            Integer(key, *value);
        }
    }
    // The context entries registered for one event type, in order.
    void Context(const KtContextProperties& context, int32_t eventType);

    usage_analytics::PropertiesNode& node() { return node_; }

private:
    usage_analytics::PropertiesNode node_;
};

// Adds context entries to any property object.
void AddContextEntries(usage_analytics::PropertiesNode& node,
                       const std::vector<KtPropertyEntry>& entries);

}  // namespace kelto::usage
