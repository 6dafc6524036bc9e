/*
 * Converts text between UTF-8, wide strings and the platform's ANSI code page; NormalizeUtf8 keeps
 * strict UTF-8 and reads anything else as ANSI.
 */
#include "analytics/tracker/Utf8Text.h"

#include "analytics/sdk/Validation.h"
#include "platform/Text.h"

namespace kelto::usage {

std::string NormalizeUtf8(std::string_view text) {
    // Empty text returns at once, without validation.
    if (text.empty() || usage_analytics::IsStrictUtf8(text)) {
        return std::string(text);
    }
    return WideToUtf8(AnsiToWide(text));
}

std::string WideToUtf8(std::wstring_view text) {
    return platform::WideToUtf8(text);
}

std::wstring AnsiToWide(std::string_view text) {
    return platform::MultiByteToWide(text, platform::kCodePageAnsi);
}

std::string WideToAnsi(std::wstring_view text) {
    return platform::WideToMultiByte(text, platform::kCodePageAnsi);
}

}  // namespace kelto::usage
