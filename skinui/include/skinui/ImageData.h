#pragma once
// One decoded skin picture: 32-bit top-down pixels, colour premultiplied by
// alpha, as the drawing engine blends them. Pictures are shared: an image
// table hands out shared pointers, so replacing a table entry never frees a
// picture that a control still draws.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/Surface.h"

namespace SkinUI {

struct TImageData {
    platform::ui::Surface bitmap;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::wstring resType;
    std::uint32_t mask = 0;
    // Device pixels per logical pixel the picture was rendered for: 1 for a
    // plain picture, 2 for "name@2x.png". Sizes and corners the markup gives
    // in logical pixels cover scale times as many of its pixels.
    double scale = 1.0;
};
using ImagePtr = std::shared_ptr<TImageData>;

// The type that makes a picture a solid colour named by its text.
inline constexpr std::wstring_view kColorImageType = L"*COLOR*";

// A straight-alpha pixel as stored: colour × alpha / 255 with truncating
// division, unchanged when opaque. Returns 0xAARRGGBB.
std::uint32_t PremultipliedPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                 std::uint8_t alpha);

// Decodes PNG (or any format the decoder knows) bytes; a pixel whose straight
// value 0xAARRGGBB equals `mask` becomes fully transparent. None on failure,
// for a picture of more than 4096×4096 pixels, and for a PNG with a chunk
// longer than its bytes. `scale` is the density the picture was rendered for.
ImagePtr DecodeImage(std::span<const std::byte> bytes, std::uint32_t mask, double scale = 1.0);

// The 1×1 picture of a colour written as hexadecimal ARGB after an optional "#".
ImagePtr MakeColorImage(std::wstring_view colorText);

}  // namespace SkinUI
