/*
 * Builds the unattended mode's output lines. The text is escaped while still wide, then converted
 * to UTF-8; the number is printed by ShortestNumber.
 */
#include "app/unattended/EventLine.h"

#include <charconv>
#include <cmath>

#include "utils/Text.h"

namespace {

std::string ShortestNumber(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back exactly: 0.25 prints as
    // 0.25, 1e21 as 1e+21.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) {
        return "0";
    }
    return std::string(buffer, end);
}

}  // namespace

std::string PrintableText(std::wstring_view text) {
    std::wstring escaped;
    for (wchar_t c : text) {
        if (c < 0x20) {
            escaped += L'^';
            // Adding 0x40 maps 0x0D to 'M' and 0 to '@', giving ^M and ^@.
            escaped += static_cast<wchar_t>(c + 0x40);
        } else if (c == 0x7F) {
            escaped += L"^?";
        } else if (c == L'^') {
            escaped += L"^^";
        } else {
            escaped += c;
        }
    }
    return Utils::WideToMultiByte(escaped, platform::kCodePageUtf8);
}

std::string FormatTextLine(std::string_view word, std::wstring_view text) {
    std::string line(word);
    if (!text.empty()) {
        line += ' ';
        line += PrintableText(text);
    }
    return line;
}

std::string FormatEventLine(int code, double value, std::wstring_view text) {
    return FormatTextLine("event " + std::to_string(code) + " " + ShortestNumber(value), text);
}
