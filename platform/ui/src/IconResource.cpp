/*
 * Loads icon pictures from the module's ICON resources and sets them on windows. LoadIconResource
 * decodes the resource bytes and returns the picture unchanged at the requested square size, or
 * smoothly alpha-blended into a size-by-size surface otherwise. SetWindowIconFromResource loads
 * both icon sizes at the display scale and sets them only when both decode.
 */
#include <cmath>
#include <cstdint>

#include "platform/Modules.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/DisplayScale.h"
#include "platform/ui/Icon.h"
#include "platform/ui/PictureDecoder.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

constexpr wchar_t kIconType[] = L"ICON";

}  // namespace

Surface LoadIconResource(std::uint32_t id, int size) {
    const auto bytes = platform::FindResource(kIconType, id);
    if (size <= 0) {
        return Surface();
    }
    const DecodedPicture picture = DecodePicture(bytes);
    if (!picture.ok()) {
        return Surface();
    }
    const int width = picture.width;
    const int height = picture.height;
    const Surface decoded = Surface::fromRgba(picture.rgba.get(), width, height);
    if (width == size && height == size) {
        return decoded;
    }
    // A picture of any other size or shape is stretched to fill the square, so its aspect ratio is
    // not kept.
    Surface scaled(size, size);
    DeviceContext dc(scaled);
    dc.setSmoothScaling(true);
    dc.alphaBlend(Rect{0, 0, size, size}, decoded, Rect{0, 0, width, height},
                  BlendFunction{255, true});
    return scaled;
}

bool SetWindowIconFromResource(WindowHandle window, std::uint32_t id) {
    // The desktop shows icons at its scale: 16 and 32 pixels at 1x, 32 and 64 at 2x.
    const double scale = DisplayScale();
    const Surface small =
        LoadIconResource(id, static_cast<int>(std::lround(kSmallIconPixels * scale)));
    const Surface big = LoadIconResource(id, static_cast<int>(std::lround(kBigIconPixels * scale)));
    if (small.isEmpty() || big.isEmpty() || !IsWindow(window)) {
        return false;
    }
    return SetWindowIcon(window, IconSize::Small, small) &&
           SetWindowIcon(window, IconSize::Big, big);
}

}  // namespace platform::ui
