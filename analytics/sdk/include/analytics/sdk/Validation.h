#pragma once
// The checks every record passes before it is queued. Each failing check
// writes one line naming the item to standard error and returns false.

#include <cstddef>
#include <string_view>

namespace usage_analytics {

class PropertiesNode;

inline constexpr std::size_t kMaxIdentifierBytes = 100;
inline constexpr std::size_t kMaxIdBytes = 255;
inline constexpr std::size_t kMaxStringValueBytes = 8192;

// Event names and property keys: 1..100 bytes, a letter, "$" or "_" first,
// then letters, digits, "$" or "_".
bool CheckIdentifier(std::string_view text, std::string_view what);
// Distinct and original ids: 1..255 bytes.
bool CheckId(std::string_view text, std::string_view what);
// Strict UTF-8 without control characters other than tab, line feed and
// carriage return, and without surrogates or overlong forms.
bool IsStrictUtf8(std::string_view text);
// A string property value: at most 8192 bytes and strict UTF-8.
bool CheckStringValue(std::string_view key, std::string_view value);
// Every key an identifier, "$time" a date-time, "$project" a string.
bool CheckProperties(const PropertiesNode& properties);

}  // namespace usage_analytics
