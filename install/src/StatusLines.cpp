/*
 * Reads key-value status lines. Split cuts decoded text at line feeds, and ValueAfter strips a key
 * prefix. The readers then turn a value into a number, a 32-bit integer, a bounded text or a
 * trimmed word. Number reading takes only the leading ASCII run after blanks, and gives 0 or
 * nothing instead of failing.
 */
#include "install/StatusLines.h"

#include <charconv>

namespace StatusLines {

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

std::wstring_view SkipBlanks(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    return text.substr(i);
}

// The leading run of characters a number may consist of, as ASCII.
std::string NumberCharacters(std::wstring_view text) {
    std::string ascii;
    for (wchar_t c : text) {
        // Stops at the first non-ASCII or blank character, so "12 px" yields "12".
        if (c > 0x7F || IsBlank(c)) {
            break;
        }
        ascii += static_cast<char>(c);
    }
    return ascii;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            // Only text is lowered, so prefix must be given in lowercase.
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::wstring_view> Split(std::wstring_view text) {
    std::vector<std::wstring_view> lines;
    size_t start = 0;
    // A final line feed adds no empty line; "a\n\nb" gives "a", "" and "b", and a carriage return
    // stays inside its line.
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::optional<std::wstring_view> ValueAfter(std::wstring_view line, std::wstring_view key) {
    // The comparison is exact and case-sensitive; the returned value views the same storage as
    // line.
    if (line.substr(0, key.size()) != key) {
        return std::nullopt;
    }
    return line.substr(key.size());
}

double ReadNumber(std::wstring_view value) {
    std::string ascii = NumberCharacters(SkipBlanks(value));
    std::string_view digits = ascii;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        return 0.0;  // one sign only, as "%lf" reads
    }
    auto format = std::chars_format::general;
    // A "0x" or "0X" prefix switches to hexadecimal, so " -0x1A" reads as -26.
    if (StartsWithIgnoringCase(digits, "0x")) {
        format = std::chars_format::hex;
        digits.remove_prefix(2);
    }
    double number = 0.0;
    auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), number, format);
    if (end == digits.data() || error == std::errc::result_out_of_range) {
        return 0.0;  // no number, or none a double can hold
    }
    return negative ? -number : number;
}

std::optional<int32_t> ReadInt(std::wstring_view value, std::wstring_view* rest) {
    std::wstring_view text = SkipBlanks(value);
    std::string ascii = NumberCharacters(text);
    std::string_view digits = ascii;
    bool negative = false;
    size_t signLength = 0;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
        signLength = 1;
    }
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (end == digits.data()) {
        return std::nullopt;
    }
    // rest is set before the range check, so it points past the digits even when nullopt is
    // returned for an out-of-range value.
    if (rest != nullptr) {
        *rest = text.substr(signLength + static_cast<size_t>(end - digits.data()));
    }
    constexpr uint64_t kLargestNegative = 0x80000000ULL;
    constexpr uint64_t kLargestPattern = 0xFFFFFFFFULL;
    // Positive values up to 0xFFFFFFFF are taken as bit patterns, so "4294967295" gives -1;
    // "-2147483648" is the lowest negative accepted.
    if (error != std::errc() ||
        (negative ? magnitude > kLargestNegative : magnitude > kLargestPattern)) {
        return std::nullopt;  // outside 32 bits: not a number we can take
    }
    uint32_t bits = static_cast<uint32_t>(magnitude);
    if (negative) {
        // Two's-complement negation: "-1" gives the bits 0xFFFFFFFF, which read as -1.
        bits = ~bits + 1U;
    }
    return static_cast<int32_t>(bits);
}

std::wstring ReadText(std::wstring_view value) {
    // Only the part before the first line feed counts; text longer than kMaxTextChars is cut
    // there.
    std::wstring_view text = value.substr(0, value.find(L'\n'));
    if (text.size() > kMaxTextChars) {
        size_t length = kMaxTextChars;
        wchar_t last = text[length - 1];
        if (last >= 0xD800 && last <= 0xDBFF) {
            --length;  // keep the pair whole or not at all
        }
        text = text.substr(0, length);
    }
    return std::wstring(text);
}

std::wstring ReadWord(std::wstring_view value) {
    std::wstring text = ReadText(value);
    size_t start = 0;
    size_t end = text.size();
    // Blanks are trimmed after the cut, so the word can be shorter than the limit.
    while (start < end && IsBlank(text[start])) {
        ++start;
    }
    while (end > start && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(start, end - start);
}

}  // namespace StatusLines
