#include "skinui/WindowSettings.h"

#include <cwctype>
#include <functional>

#include "markup/AttributeValues.h"
#include "platform/Text.h"
#include "skinui/LogicalPixels.h"

namespace SkinUI {
namespace {

bool WindowBool(std::wstring_view value) {
    return platform::EqualsIgnoreCase(value, L"true");
}

using Setter = std::function<void(CWindowSettings&, std::wstring_view)>;
struct WindowAttribute {
    std::wstring_view name;
    Setter apply;
};

const WindowAttribute kWindowAttributes[] = {
    {L"size",
     [](CWindowSettings& s, std::wstring_view v) { s.initSize = ScaleSize(ParseSize(v)); }},
    {L"sizebox",
     [](CWindowSettings& s, std::wstring_view v) { s.sizeBox = ScaleRect(ParseRect(v)); }},
    {L"caption",
     [](CWindowSettings& s, std::wstring_view v) { s.caption = ScaleRect(ParseRect(v)); }},
    {L"roundcorner",
     [](CWindowSettings& s, std::wstring_view v) { s.roundCorner = ScaleSize(ParseSize(v)); }},
    {L"mininfo",
     [](CWindowSettings& s, std::wstring_view v) { s.minInfo = ScaleSize(ParseSize(v)); }},
    {L"maxinfo",
     [](CWindowSettings& s, std::wstring_view v) { s.maxInfo = ScaleSize(ParseSize(v)); }},
    {L"showdirty", [](CWindowSettings& s, std::wstring_view v) { s.showDirty = WindowBool(v); }},
    {L"noactivate", [](CWindowSettings& s, std::wstring_view v) { s.noActivate = WindowBool(v); }},
    {L"opacity", [](CWindowSettings& s, std::wstring_view v) { s.opacity = ParseInt(v); }},
    {L"layeredopacity",
     [](CWindowSettings& s, std::wstring_view v) { s.layeredOpacity = ParseInt(v); }},
    {L"layeredimage",
     [](CWindowSettings& s, std::wstring_view v) {
         s.layered = true;
         s.layeredImage = v;
     }},
    {L"disabledfontcolor",
     [](CWindowSettings& s, std::wstring_view v) { s.disabledFontColor = ParseColor(v); }},
    {L"defaultfontcolor",
     [](CWindowSettings& s, std::wstring_view v) { s.defaultFontColor = ParseColor(v); }},
    {L"linkfontcolor",
     [](CWindowSettings& s, std::wstring_view v) { s.linkFontColor = ParseColor(v); }},
    {L"linkhoverfontcolor",
     [](CWindowSettings& s, std::wstring_view v) { s.linkHoverFontColor = ParseColor(v); }},
    {L"selectedcolor",
     [](CWindowSettings& s, std::wstring_view v) { s.selectedColor = ParseColor(v); }},
};

}  // namespace

void CWindowSettings::Apply(std::wstring_view name, std::wstring_view value) {
    for (const WindowAttribute& attribute : kWindowAttributes) {
        if (platform::EqualsIgnoreCase(attribute.name, name)) {
            attribute.apply(*this, value);
            return;
        }
    }
    if (name.empty() || value.empty()) {
        return;
    }
    custom.emplace(std::wstring(name), std::wstring(value));  // the first value stays
}

}  // namespace SkinUI
