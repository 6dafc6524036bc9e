#pragma once
// One font of a window's or the shared font table.
#include <string>

#include "platform/ui/Font.h"

namespace SkinUI {

// A face name holds at most this many characters (the terminator of the
// system's face buffer takes the last of its 32 units).
inline constexpr std::size_t kMaxFaceNameLength = 31;

struct TFontEntry {
    platform::ui::Font hFont;
    std::wstring sFontName;
    int iSize = 0;
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
    platform::ui::TextMetrics tm;
};

}  // namespace SkinUI
