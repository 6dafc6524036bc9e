#pragma once
// Reading the status lines of a child installer or uninstaller: each line is
// "Key=value"; keys match only at the start of a line. Values are numbers
// (read as "%lf" or "%d" would read them), texts (the rest of the line,
// carriage return included) or words (texts trimmed of white space).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace StatusLines {

// Longest text value delivered, as the 772-character read buffer allows.
inline constexpr size_t kMaxTextChars = 771;

// The lines of `text`, split at each line feed (no empty line after the last one).
std::vector<std::wstring_view> Split(std::wstring_view text);
// The value after `key` when `line` begins with it.
std::optional<std::wstring_view> ValueAfter(std::wstring_view line, std::wstring_view key);

// A decimal floating-point number at the start (after white space); 0 when
// none, or when it is beyond what a double holds.
double ReadNumber(std::wstring_view value);
// A decimal 32-bit integer at the start (after white space); nullopt when none.
// `rest` receives what follows it. Values up to 2^32-1 keep their bit pattern.
std::optional<int32_t> ReadInt(std::wstring_view value, std::wstring_view* rest = nullptr);
// The text value, cut to kMaxTextChars (never inside a surrogate pair).
std::wstring ReadText(std::wstring_view value);
// The word value: the text without white space at either end.
std::wstring ReadWord(std::wstring_view value);

}  // namespace StatusLines
