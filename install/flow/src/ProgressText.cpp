/*
 * Builds the progress label from a printf-style format that takes the percent. The built-in text
 * is chosen by elapsed time against kPatienceMs. The configured timed format replaces it, and a
 * non-empty label format replaces both, each only when IsUsableProgressFormat accepts it, so
 * swprintf always gets exactly one integer conversion for its one argument.
 */
#include "flow/ProgressText.h"

#include <cwchar>

namespace quibex {

namespace {

constexpr size_t kLongestProgressText = 250;

bool IsFlag(wchar_t c) {
    return c == L'-' || c == L'+' || c == L' ' || c == L'0' || c == L'#';
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

bool IsIntegerConversion(wchar_t c) {
    return c == L'd' || c == L'i' || c == L'u';
}

}  // namespace

// Accepts exactly one %d, %i or %u with optional flags and at most two width digits, so "%5d%%"
// passes, while "%100d", "%.1d", "%ld" and a trailing "%" are refused.
bool IsUsableProgressFormat(const std::wstring& format) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            continue;
        }
        // Moves onto the character after '%'. For "%%" the loop's own ++i then skips the second
        // '%'.
        ++i;
        if (i < format.size() && format[i] == L'%') {
            continue;
        }
        while (i < format.size() && IsFlag(format[i])) {
            ++i;
        }
        // A width wider than the label could show is refused too.
        size_t widthDigits = 0;
        while (i < format.size() && IsDigit(format[i])) {
            ++i;
            ++widthDigits;
        }
        if (widthDigits > 2 || i >= format.size() || !IsIntegerConversion(format[i])) {
            return false;
        }
        ++conversions;
    }
    return conversions == 1;
}

// Uses default ProgressFormats, so only the built-in texts or the label format apply.
std::wstring ProgressText(const std::wstring& labelFormat, int percent,
                          uint64_t msSinceDownloadStart) {
    return ProgressText(ProgressFormats{}, labelFormat, percent, msSinceDownloadStart);
}

std::wstring ProgressText(const ProgressFormats& formats, const std::wstring& labelFormat,
                          int percent, uint64_t msSinceDownloadStart) {
    // Past kPatienceMs the long-wait text is used.
    const std::wstring& timed =
        msSinceDownloadStart > kPatienceMs ? formats.longWait : formats.patient;
    const wchar_t* format =
        msSinceDownloadStart > kPatienceMs ? kProgressTextLong : kProgressTextPatient;
    if (IsUsableProgressFormat(timed)) {
        format = timed.c_str();
    }
    if (!labelFormat.empty() && IsUsableProgressFormat(labelFormat)) {
        format = labelFormat.c_str();
    }
    // Zero-filled with one extra character for the terminator, so the text never exceeds 250
    // characters.
    wchar_t buffer[kLongestProgressText + 1] = {};
    int written = std::swprintf(buffer, kLongestProgressText + 1, format, percent);
    if (written < 0) {
        // Longer than the label takes: swprintf reports failure, keep what fits.
        buffer[kLongestProgressText] = L'\0';
    }
    return buffer;
}

}  // namespace quibex
