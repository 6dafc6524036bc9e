#pragma once
// A window's attributes from the root "Window" element of its markup, with
// their defaults; names it does not know are kept as custom attributes, the
// first value of a name winning.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace SkinUI {

struct WindowSettings {
    platform::ui::Size initSize;
    platform::ui::Rect sizeBox;
    platform::ui::Rect caption;
    platform::ui::Size roundCorner;
    platform::ui::Size minInfo;
    platform::ui::Size maxInfo;
    bool showDirty = false;
    bool noActivate = false;
    int opacity = 255;
    bool layered = false;
    int layeredOpacity = 255;
    std::wstring layeredImage;
    std::uint32_t disabledFontColor = 0xFFA7A6AA;
    std::uint32_t defaultFontColor = 0xFF000000;
    std::uint32_t linkFontColor = 0xFF0000FF;
    std::uint32_t linkHoverFontColor = 0xFFD3215F;
    std::uint32_t selectedColor = 0xFFBAE4FF;
    std::map<std::wstring, std::wstring, std::less<>> custom;

    // Applies one attribute; names compare ignoring case.
    void Apply(std::wstring_view name, std::wstring_view value);
};

}  // namespace SkinUI
