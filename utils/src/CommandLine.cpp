/*
 * Splits a command line into options and reads numbers from their text. Numbers are read from the
 * start of the text: leading blanks are skipped, and whatever follows the number is ignored.
 */
#include "utils/CommandLine.h"

#include <charconv>
#include <limits>
#include <string>

#include "platform/Process.h"

namespace Utils {

namespace {

// The same characters as C's isspace in the default locale.
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

size_t SkipBlanks(std::wstring_view text) {
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos])) {
        ++pos;
    }
    return pos;
}

}  // namespace

CommandLineOptions SplitCommandLine(std::wstring_view commandLine) {
    CommandLineOptions options;
    for (const std::wstring& argument : platform::SplitCommandLine(commandLine)) {
        std::wstring key = argument;
        std::wstring value;
        // Only an argument starting with "-" is split, at its first "=": "-a=b=c" gives key "-a"
        // and value "b=c". Any other argument becomes a key with an empty value.
        if (!argument.empty() && argument[0] == L'-') {
            const size_t equals = argument.find(L'=');
            if (equals != std::wstring::npos) {
                key = argument.substr(0, equals);
                value = argument.substr(equals + 1);
            }
        }
        // The first occurrence of a key counts.
        options.emplace(std::move(key), std::move(value));
    }
    return options;
}

// "  -42xyz" gives -42. False, with `value` untouched, when no digit follows the optional sign or
// the number leaves the int range.
bool ParseLeadingInt(std::wstring_view text, int& value) {
    size_t pos = SkipBlanks(text);
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) {
        negative = text[pos] == L'-';
        ++pos;
    }
    if (pos >= text.size() || !IsDigit(text[pos])) {
        return false;
    }
    // A value beyond the 32-bit range reads as no number at all.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int>::max()} + 1;
    int64_t magnitude = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        magnitude = magnitude * 10 + (text[pos] - L'0');
        // The check after each digit keeps `magnitude` at or below 2^31 before the next multiply,
        // so the 64-bit sum never overflows.
        if (magnitude > kLimit) {
            return false;
        }
    }
    // 2^31 fits only as a negative: "-2147483648" gives INT_MIN, and "2147483648" fails.
    if (!negative && magnitude == kLimit) {
        return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

// Copies the number at the start of the text as ASCII and hands it to std::from_chars. ".5" and
// "5." are read, "." is not. "1e" reads as 1 because its exponent has no digits. A value out of
// the double range fails.
bool ParseLeadingDouble(std::wstring_view text, double& value) {
    size_t pos = SkipBlanks(text);
    std::string number;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) {
        if (text[pos] == L'-') {
            // A "+" is dropped because std::from_chars rejects a leading plus.
            number.push_back('-');
        }
        ++pos;
    }
    size_t digits = 0;
    auto takeDigits = [&] {
        for (; pos < text.size() && IsDigit(text[pos]); ++pos, ++digits) {
            number.push_back(static_cast<char>(text[pos]));
        }
    };
    takeDigits();
    if (pos < text.size() && text[pos] == L'.') {
        number.push_back('.');
        ++pos;
        takeDigits();
    }
    if (digits == 0) {
        return false;
    }
    // An exponent counts only when digits follow it.
    if (pos < text.size() && (text[pos] == L'e' || text[pos] == L'E')) {
        size_t at = pos + 1;
        std::string exponent = "e";
        if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) {
            exponent.push_back(static_cast<char>(text[at]));
            ++at;
        }
        if (at < text.size() && IsDigit(text[at])) {
            for (; at < text.size() && IsDigit(text[at]); ++at) {
                exponent.push_back(static_cast<char>(text[at]));
            }
            number += exponent;
        }
    }
    double parsed = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (result.ec != std::errc() || result.ptr != number.data() + number.size()) {
        return false;
    }
    value = parsed;
    return true;
}

std::wstring GetOptionText(const CommandLineOptions& options, const std::wstring& key) {
    const auto found = options.find(key);
    // An empty result cannot tell a missing key from an empty value.
    return found == options.end() ? std::wstring() : found->second;
}

int GetOptionInt(const CommandLineOptions& options, const std::wstring& key) {
    const auto found = options.find(key);
    int value = 0;
    if (found == options.end() || !ParseLeadingInt(found->second, value)) {
        // A missing key and text that is no number both give 0, the same as a real 0.
        return 0;
    }
    return value;
}

bool GetOptionBool(const CommandLineOptions& options, const std::wstring& key) {
    const auto found = options.find(key);
    // Only the exact lower-case text "true" counts; "1" or "TRUE" is false.
    return found != options.end() && found->second == L"true";
}

double GetOptionDouble(const CommandLineOptions& options, const std::wstring& key,
                       double fallback) {
    const auto found = options.find(key);
    double value = 0.0;
    if (found == options.end() || !ParseLeadingDouble(found->second, value)) {
        return fallback;
    }
    return value;
}

}  // namespace Utils
