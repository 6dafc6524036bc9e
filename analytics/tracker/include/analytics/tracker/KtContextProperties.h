#pragma once
// Context properties a caller registers for one tracker call: the A/B group
// ("ktc_ab"), attached to the event types the caller names. Built and used on
// one thread for one call; not shared.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "analytics/tracker/KtEnums.h"

namespace kelto::usage {

using KtPropertyValue = std::variant<bool, int64_t, double, std::string, std::vector<std::string>>;

struct KtPropertyEntry {
    enum Type : int32_t { Boolean = 0, DateTime = 1, Number = 2, String = 3, StringList = 4 };
    Type type = String;
    std::shared_ptr<const KtPropertyValue> value;  // DateTime holds seconds or milliseconds
    std::string key;
};

class KtContextProperties {
public:
    static constexpr const char* kAbKey = "ktc_ab";

    KtContextProperties() = default;

    // Registers `value` as "ktc_ab" for each event type index given; raises
    // KtException when it is already registered or an index is out of range.
    void setProperty(const std::string& value, const std::vector<int32_t>& eventTypes);
    // The entries registered for one event type; raises for an index out of range.
    const std::vector<KtPropertyEntry>& getEventProperties(int32_t eventType) const;

private:
    std::unordered_map<std::string, KtPropertyEntry> properties_;
    std::array<std::vector<KtPropertyEntry>, kKtEventTypeCount> byEventType_;
};

// The A/B group rule: empty is invalid (false); otherwise one upper-case
// letter followed by at most two upper-case letters or digits, else KtException.
bool isValidABValue(const std::string& value);

}  // namespace kelto::usage
