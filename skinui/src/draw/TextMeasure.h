#pragma once
// The size text needs when drawn with a font and style within a width.
#include <string_view>

#include "platform/ui/Font.h"

namespace SkinUI {

platform::ui::Size MeasureText(const platform::ui::Font& font, std::wstring_view text, int width,
                               unsigned style);

}  // namespace SkinUI
