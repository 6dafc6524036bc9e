#include "shadow/ShadowAttributes.h"

#include <algorithm>
#include <string>

#include "markup/AttributeValues.h"
#include "platform/Text.h"
#include "skinui/LogicalPixels.h"

namespace SkinUI {

namespace {

// A shadow length at the display's scale. A length the shadow accepts at 1x
// stays accepted: the scaled one is held to the shadow's limit, so a large
// scale still draws the skin's shadow instead of the default one.
int ScaledShadowLength(int logical, int limit) {
    if (logical < -limit || logical > limit) {
        return logical;  // out of range as written: the setter refuses it
    }
    return std::clamp(ScaleLength(logical), -limit, limit);
}

constexpr int kShadowLengthLimit = 20;

}  // namespace

void SetUpShadowFromAttributes(CWndShadow& shadow, platform::ui::WindowHandle window,
                               const CWindowUIManager& manager) {
    auto attribute = [&manager](std::wstring_view name) {
        return manager.GetWindowCustomAttribute(name);
    };
    if (const std::wstring* show = attribute(L"showshadow");
        show != nullptr && platform::EqualsIgnoreCase(*show, L"true")) {
        shadow.Create(window);
    }
    if (const std::wstring* image = attribute(L"shadowimage")) {
        const std::wstring* corner = attribute(L"shadowcorner");
        const std::wstring* hole = attribute(L"shadowholeoffset");
        shadow.SetImage(*image, corner != nullptr ? ParseRect(*corner) : platform::ui::Rect{},
                        hole != nullptr ? ParseRect(*hole) : platform::ui::Rect{});
    }
    if (const std::wstring* size = attribute(L"shadowsize")) {
        shadow.SetSize(ScaledShadowLength(ParseInt(*size), kShadowLengthLimit));
    }
    if (const std::wstring* sharpness = attribute(L"shadowsharpness")) {
        const int logical = ParseInt(*sharpness);
        shadow.SetSharpness(logical < 0 ? logical
                                        : ScaledShadowLength(logical, kShadowLengthLimit));
    }
    if (const std::wstring* darkness = attribute(L"shadowdarkness")) {
        shadow.SetDarkness(ParseInt(*darkness));
    }
    if (const std::wstring* position = attribute(L"shadowposition")) {
        const platform::ui::Size offset = ParseSize(*position);
        shadow.SetPosition(ScaledShadowLength(offset.width, kShadowLengthLimit),
                           ScaledShadowLength(offset.height, kShadowLengthLimit));
    }
    if (const std::wstring* color = attribute(L"shadowcolor")) {
        shadow.SetColor(ParseColor(*color));
    }
}

}  // namespace SkinUI
