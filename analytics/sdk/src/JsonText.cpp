/*
 * Writes JSON pieces onto the end of an output string: quoted strings with escapes, numbers with
 * six significant digits, plain integers, and local date-times as text. No appender clears `out`.
 */
#include "analytics/sdk/JsonText.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace usage_analytics {

namespace {
constexpr int kSignificantDigits = 6;
constexpr char kHexDigits[] = "0123456789abcdef";
}  // namespace

namespace {

bool NeedsEscape(unsigned char byte) {
    return byte < 0x20 || byte == '"' || byte == '\\';
}

void AppendEscape(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\b':
            out += "\\b";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\r':
            out += "\\r";
            return;
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        default:
            // A raw control byte would make the whole batch unreadable.
            out += "\\u00";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0F];
    }
}

}  // namespace

// Runs of bytes that need no escape are copied in one append. Bytes 0x80 and up pass unchanged, so
// UTF-8 text stays as it is.
void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (NeedsEscape(byte)) {
            out.append(text.data() + runStart, i - runStart);
            AppendEscape(out, byte);
            runStart = i + 1;
        }
    }
    out.append(text.data() + runStart, text.size() - runStart);
    out += '"';
}

// The general format keeps six significant digits: 3.14159265 gives "3.14159" and 1234567.0 gives
// "1.23457e+06". A conversion error writes "0".
void AppendJsonNumber(std::string& out, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, kSignificantDigits);
    if (result.ec != std::errc()) {
        out += '0';
        return;
    }
    out.append(buffer, result.ptr);
}

void AppendJsonInteger(std::string& out, int64_t value) {
    // 24 bytes hold the longest int64, "-9223372036854775808", which has 20 characters.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string FormatLocalDateTime(int64_t seconds, int32_t milliseconds) {
    std::tm local{};
    const std::time_t moment = static_cast<std::time_t>(seconds);
    // The time uses the process's local time zone. When conversion fails, tm_year falls back to 70
    // and tm_mday to 1, and every other field is zero.
    if (localtime_r(&moment, &local) == nullptr) {
        local = std::tm{};
        local.tm_year = 70;
        local.tm_mday = 1;
    }
    char buffer[64];
    // Milliseconds are zero-padded to three digits: 7 gives ".007".
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(milliseconds));
    return buffer;
}

}  // namespace usage_analytics
