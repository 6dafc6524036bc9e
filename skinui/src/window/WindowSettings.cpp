/*
 * Turns a window's named attributes into typed settings. Apply matches the name case-insensitively
 * against a fixed table, and the matching row's setter parses the value into a field, scaling
 * sizes and rectangles to the display. Names missing from the table are kept as raw text in the
 * custom map, where the window can read them back.
 */
#include "skinui/WindowSettings.h"

#include <cwctype>
#include <functional>

#include "markup/AttributeValues.h"
#include "platform/Text.h"
#include "skinui/LogicalPixels.h"

namespace SkinUI {
namespace {

// Only a case-insensitive "true" gives true. "1", "yes" and an empty value all give false.
bool WindowBool(std::wstring_view value) {
    return platform::EqualsIgnoreCase(value, L"true");
}

using Setter = std::function<void(WindowSettings&, std::wstring_view)>;
// One table row: an attribute name and the setter that writes its parsed value into
// WindowSettings.
struct WindowAttribute {
    std::wstring_view name;
    Setter apply;
};

// Rows are searched in order and the first matching name wins. A matched name never reaches the
// custom map.
const WindowAttribute kWindowAttributes[] = {
    {L"size", [](WindowSettings& s, std::wstring_view v) { s.initSize = ScaleSize(ParseSize(v)); }},
    {L"sizebox",
     [](WindowSettings& s, std::wstring_view v) { s.sizeBox = ScaleRect(ParseRect(v)); }},
    {L"caption",
     [](WindowSettings& s, std::wstring_view v) { s.caption = ScaleRect(ParseRect(v)); }},
    {L"roundcorner",
     [](WindowSettings& s, std::wstring_view v) { s.roundCorner = ScaleSize(ParseSize(v)); }},
    {L"mininfo",
     [](WindowSettings& s, std::wstring_view v) { s.minInfo = ScaleSize(ParseSize(v)); }},
    {L"maxinfo",
     [](WindowSettings& s, std::wstring_view v) { s.maxInfo = ScaleSize(ParseSize(v)); }},
    {L"showdirty", [](WindowSettings& s, std::wstring_view v) { s.showDirty = WindowBool(v); }},
    {L"noactivate", [](WindowSettings& s, std::wstring_view v) { s.noActivate = WindowBool(v); }},
    {L"opacity", [](WindowSettings& s, std::wstring_view v) { s.opacity = ParseInt(v); }},
    {L"layeredopacity",
     [](WindowSettings& s, std::wstring_view v) { s.layeredOpacity = ParseInt(v); }},
    {L"layeredimage",
     [](WindowSettings& s, std::wstring_view v) {
         // Setting a layered image also turns layering on. No row in this table turns it back off.
         s.layered = true;
         s.layeredImage = v;
     }},
    {L"disabledfontcolor",
     [](WindowSettings& s, std::wstring_view v) { s.disabledFontColor = ParseColor(v); }},
    {L"defaultfontcolor",
     [](WindowSettings& s, std::wstring_view v) { s.defaultFontColor = ParseColor(v); }},
    {L"linkfontcolor",
     [](WindowSettings& s, std::wstring_view v) { s.linkFontColor = ParseColor(v); }},
    {L"linkhoverfontcolor",
     [](WindowSettings& s, std::wstring_view v) { s.linkHoverFontColor = ParseColor(v); }},
    {L"selectedcolor",
     [](WindowSettings& s, std::wstring_view v) { s.selectedColor = ParseColor(v); }},
};

}  // namespace

void WindowSettings::Apply(std::wstring_view name, std::wstring_view value) {
    for (const WindowAttribute& attribute : kWindowAttributes) {
        if (platform::EqualsIgnoreCase(attribute.name, name)) {
            attribute.apply(*this, value);
            return;
        }
    }
    // An unknown attribute with an empty name or an empty value is dropped rather than stored.
    if (name.empty() || value.empty()) {
        return;
    }
    custom.emplace(std::wstring(name), std::wstring(value));  // the first value stays
}

}  // namespace SkinUI
