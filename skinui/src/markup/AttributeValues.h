#pragma once
// Reading attribute values as the skins write them: colours, integer lists,
// booleans and name="value" lists. Each reader stops at the end of its text;
// none reads past it.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace SkinUI {

// Hexadecimal ARGB after an optional "#" or "0x"; stops at the first
// character that is no hexadecimal digit.
std::uint32_t ParseColor(std::wstring_view text);

// A decimal number with an optional sign; the digits before anything else.
int ParseInt(std::wstring_view text);

// Decimal numbers each read after skipping exactly one separator; numbers
// missing at the end read as 0. The first number is read from the start.
void ParseIntList(std::wstring_view text, std::span<int> out);
platform::ui::Rect ParseRect(std::wstring_view text);
platform::ui::Size ParseSize(std::wstring_view text);

// Control booleans: exactly "true".
inline bool ParseBool(std::wstring_view text) {
    return text == L"true";
}

// name="value" pairs separated by exactly one space; anything else ends the
// list after the pairs read so far.
void ForEachListedAttribute(std::wstring_view list,
                            const std::function<void(std::wstring_view, std::wstring_view)>& apply);

}  // namespace SkinUI
