/*
 * Fills the property node of one event. Texts are either normalised to UTF-8 or stored unchanged,
 * optional texts are skipped when empty, and the caller's context entries for one event type are
 * copied in under their declared types.
 */
#include "EventProperties.h"

#include "analytics/tracker/DeviceProperties.h"
#include "analytics/tracker/Utf8Text.h"

namespace kelto::usage {

void EventProperties::Text(const std::string& key, const std::string& value) {
    node_.SetString(key, NormalizeUtf8(value));
}

// An empty value adds no key at all, rather than a key with an empty string.
void EventProperties::TextIfSet(const std::string& key, const std::string& value) {
    if (!value.empty()) {
        Text(key, value);
    }
}

void EventProperties::RawText(const std::string& key, const std::string& value) {
    node_.SetString(key, value);
}

void EventProperties::RawTextIfSet(const std::string& key, const std::string& value) {
    if (!value.empty()) {
        RawText(key, value);
    }
}

void EventProperties::Number(const std::string& key, double value) {
    node_.SetNumber(key, value);
}

void EventProperties::Integer(const std::string& key, int32_t value) {
    node_.SetNumber(key, value);
}

void EventProperties::Bool(const std::string& key, bool value) {
    node_.SetBool(key, value);
}

// getEventProperties raises a KtException for an event type outside the table before any entry is
// added.
void EventProperties::Context(const KtContextProperties& context, int32_t eventType) {
    AddContextEntries(node_, context.getEventProperties(eventType));
}

// Entries without a value are skipped, and so is any entry whose type tag does not match the
// alternative its value holds. A DateTime value goes through DateTimeText, so 1700000000123
// becomes a local time text ending in .123. String entries are stored without normalisation.
void AddContextEntries(usage_analytics::PropertiesNode& node,
                       const std::vector<KtPropertyEntry>& entries) {
    for (const KtPropertyEntry& entry : entries) {
        if (!entry.value) {
            continue;
        }
        const KtPropertyValue& value = *entry.value;
        switch (entry.type) {
            case KtPropertyEntry::Boolean:
                if (const bool* flag = std::get_if<bool>(&value)) {
                    node.SetBool(entry.key, *flag);
                }
                break;
            case KtPropertyEntry::DateTime:
                if (const int64_t* time = std::get_if<int64_t>(&value)) {
                    node.SetString(entry.key, DateTimeText(*time));
                }
                break;
            case KtPropertyEntry::Number:
                if (const double* number = std::get_if<double>(&value)) {
                    node.SetNumber(entry.key, *number);
                }
                break;
            case KtPropertyEntry::String:
                if (const std::string* text = std::get_if<std::string>(&value)) {
                    node.SetString(entry.key, *text);
                }
                break;
            case KtPropertyEntry::StringList:
                if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
                    node.SetList(entry.key, *list);
                }
                break;
        }
    }
}

}  // namespace kelto::usage
