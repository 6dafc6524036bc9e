#pragma once
// One picture attribute of a control ("bkimage", "normalimage", ...): the
// string as written and, after its first draw, what it names and how.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "skinui/ImageData.h"

namespace SkinUI {

struct TImageDraw {
    std::wstring sDrawString;
    std::wstring sImageName;
    std::wstring sResType;
    bool bResource = false;
    ImagePtr pImageInfo;
    bool bLoaded = false;         // a load was tried; no second try after failure
    platform::ui::Rect rcDest;    // device pixels inside the control
    platform::ui::Rect rcSource;  // the picture's own pixels once loaded
    platform::ui::Rect rcCorner;  // logical pixels, as written
    std::uint32_t dwMask = 0;
    std::uint8_t uFade = 255;
    bool bHole = false;
    bool bTiledX = false;
    bool bTiledY = false;

    TImageDraw() = default;
    explicit TImageDraw(std::wstring_view drawString) : sDrawString(drawString) {}
    // Back to the defaults with a new string.
    void Reset(std::wstring_view drawString) { *this = TImageDraw(drawString); }
};

// Reads a picture string (a bare name, or key='value' pairs) into `draw`.
// Stops at the end of the text, an unterminated quote included.
void ParseImageDrawString(std::wstring_view text, TImageDraw& draw);

}  // namespace SkinUI
