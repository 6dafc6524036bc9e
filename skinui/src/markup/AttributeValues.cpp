/*
 * Turns attribute text into values. ParseColor reads hexadecimal; ParseInt and ParseIntList read
 * decimals through the shared ReadDecimal, which leaves its position just past what it read so a
 * list can carry on from there. ForEachListedAttribute splits name="value" lists for a callback.
 * Malformed input never fails: it reads as 0 or ends the list early.
 */
#include "markup/AttributeValues.h"

#include <cwctype>

namespace SkinUI {
namespace {

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

// Reads a signed decimal number at `pos` and moves past it.
int ReadDecimal(std::wstring_view text, std::size_t& pos) {
    // Like the C library's reading: leading white space is passed over.
    while (pos < text.size() && std::iswspace(static_cast<std::wint_t>(text[pos]))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'-' || text[pos] == L'+')) {
        negative = text[pos] == L'-';
        ++pos;
    }
    long long value = 0;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
        // Digits stop adding once the value reaches 2^31 - 1 but are still passed over, and the
        // clamp below caps the result. The value stays below 2^35, well inside long long. So
        // "99999999999" gives 2147483647 and "-99999999999" gives -2147483647.
        if (value < 0x7FFFFFFF) {
            value = value * 10 + (text[pos] - L'0');
        }
        ++pos;
    }
    if (value > 0x7FFFFFFF) {
        value = 0x7FFFFFFF;
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

std::uint32_t ParseColor(std::wstring_view text) {
    if (!text.empty() && text.front() == L'#') {
        text.remove_prefix(1);
    }
    if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        text.remove_prefix(2);
    }
    std::uint32_t value = 0;
    for (wchar_t c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            break;
        }
        // More than eight digits shift the first ones out of the 32 bits: "#123456789" gives
        // 0x23456789.
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

int ParseInt(std::wstring_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && std::iswspace(static_cast<std::wint_t>(text[pos]))) {
        ++pos;
    }
    return ReadDecimal(text, pos);
}

void ParseIntList(std::wstring_view text, std::span<int> out) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The separator is any one character. "1,,2,3" reads 1, then 0 (nothing stands before the
        // second comma), then 2 and 3.
        if (i > 0) {
            // One separator; at the end of the text there is none to skip.
            if (pos >= text.size()) {
                out[i] = 0;
                continue;
            }
            ++pos;
        }
        out[i] = ReadDecimal(text, pos);
    }
}

platform::ui::Rect ParseRect(std::wstring_view text) {
    int v[4] = {};
    ParseIntList(text, v);
    return platform::ui::Rect{v[0], v[1], v[2], v[3]};
}

platform::ui::Size ParseSize(std::wstring_view text) {
    int v[2] = {};
    ParseIntList(text, v);
    return platform::ui::Size{v[0], v[1]};
}

void ForEachListedAttribute(
    std::wstring_view list,
    const std::function<void(std::wstring_view, std::wstring_view)>& apply) {
    std::size_t pos = 0;
    while (pos < list.size()) {
        const std::size_t equals = list.find(L'=', pos);
        // Stops at an empty name, at a name starting with a space, when there is no '=', or when
        // the '=' is not followed by a quote.
        if (equals == pos || list[pos] == L' ' || equals == std::wstring_view::npos ||
            equals + 1 >= list.size() || list[equals + 1] != L'"') {
            return;
        }
        // The value runs to the next quote, so no value can hold a quote.
        const std::size_t close = list.find(L'"', equals + 2);
        if (close == std::wstring_view::npos) {
            return;
        }
        apply(list.substr(pos, equals - pos), list.substr(equals + 2, close - equals - 2));
        pos = close + 1;
        if (pos >= list.size() || list[pos] != L' ') {
            return;
        }
        ++pos;
    }
}

}  // namespace SkinUI
