/*
 * Keeps named context properties and, for each event type, the list of entries to attach to that
 * event. Event type numbers are checked against the table size, and any out of range is refused
 * with a KtException.
 */
#include "analytics/tracker/KtContextProperties.h"

#include "analytics/tracker/KtException.h"

namespace kelto::usage {

namespace {

void CheckEventIndex(int32_t eventType, const char* functionName) {
    // Negative indexes are out of range as much as those past the table.
    if (eventType < 0 || eventType >= kKtEventTypeCount) {
        RaiseKtException("KtEvent[" + std::to_string(eventType) + "] overflow!", functionName);
    }
}

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// The value is stored under kAbKey whatever the call, so a second call raises. The main entry and
// every per-event copy share one value object, and an event type listed twice gets the entry
// twice.
void KtContextProperties::setProperty(const std::string& value,
                                      const std::vector<int32_t>& eventTypes) {
    const std::string key = kAbKey;
    if (properties_.count(key) != 0) {
        RaiseKtException("Property[" + key + "] already exist!", "setProperty");
    }
    auto shared = std::make_shared<const KtPropertyValue>(value);
    properties_[key] = KtPropertyEntry{KtPropertyEntry::String, shared, key};
    for (int32_t eventType : eventTypes) {
        CheckEventIndex(eventType, "setProperty");
        byEventType_[static_cast<size_t>(eventType)].push_back(
            KtPropertyEntry{KtPropertyEntry::String, shared, key});
    }
}

const std::vector<KtPropertyEntry>& KtContextProperties::getEventProperties(
    int32_t eventType) const {
    CheckEventIndex(eventType, "getEventProperties");
    return byEventType_[static_cast<size_t>(eventType)];
}

// An empty value simply returns false; any other value either passes or raises. It must be one to
// three characters, starting with an uppercase letter and followed only by uppercase letters or
// digits: "A", "B2" and "AB3" pass, while "a1" and "ABCD" raise.
bool isValidABValue(const std::string& value) {
    if (value.empty()) {
        return false;
    }
    const char* kFunction = "isValidABValue";
    if (value.size() > 3) {
        RaiseKtException("value's length is great than 3.", kFunction);
    }
    if (!IsUpper(value[0])) {
        RaiseKtException("First char is not in A to Z", kFunction);
    }
    if (value.size() > 1 && !IsUpper(value[1]) && !IsDigit(value[1])) {
        RaiseKtException("second char is not in A to Z and 0 to 9", kFunction);
    }
    if (value.size() > 2 && !IsUpper(value[2]) && !IsDigit(value[2])) {
        RaiseKtException("third char is not in A to Z and 0 to 9", kFunction);
    }
    return true;
}

}  // namespace kelto::usage
