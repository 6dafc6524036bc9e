#include "shadow/ShadowAttributes.h"

#include <algorithm>
#include <string>

#include "markup/AttributeValues.h"
#include "platform/Text.h"

namespace SkinUI {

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
        shadow.SetSize(ParseInt(*size));
    }
    if (const std::wstring* sharpness = attribute(L"shadowsharpness")) {
        shadow.SetSharpness(ParseInt(*sharpness));
    }
    if (const std::wstring* darkness = attribute(L"shadowdarkness")) {
        shadow.SetDarkness(ParseInt(*darkness));
    }
    if (const std::wstring* position = attribute(L"shadowposition")) {
        const platform::ui::Size offset = ParseSize(*position);
        shadow.SetPosition(offset.width, offset.height);
    }
    if (const std::wstring* color = attribute(L"shadowcolor")) {
        shadow.SetColor(ParseColor(*color));
    }
}

}  // namespace SkinUI
