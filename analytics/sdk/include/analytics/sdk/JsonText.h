#pragma once
// The pieces of the collector's compact JSON form.

#include <cstdint>
#include <string>
#include <string_view>

namespace usage_analytics {

// A quoted string: backspace, tab, line feed, form feed, carriage return,
// double quote and backslash get their backslash escapes, other control
// bytes \u00XX; every other byte is written unchanged.
void AppendJsonString(std::string& out, std::string_view text);
// At most 6 significant digits, fixed or exponent form ("0.5", "1e+06").
void AppendJsonNumber(std::string& out, double value);
void AppendJsonInteger(std::string& out, int64_t value);
// The local time of the moment, "YYYY-MM-DD hh:mm:ss.mmm".
std::string FormatLocalDateTime(int64_t seconds, int32_t milliseconds);

}  // namespace usage_analytics
