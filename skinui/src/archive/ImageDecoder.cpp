/*
 * Turns decoded RGBA pictures and colour texts into shared images of premultiplied 32-bit pixels,
 * with alpha in the top byte, then red, green and blue. DecodeImage copies the picture row by row.
 * It marks the image as having alpha when any pixel is not fully opaque or matches the colour key.
 * MakeColorImage makes a one-pixel image of a parsed colour.
 */
#include "markup/AttributeValues.h"
#include "platform/ui/PictureDecoder.h"
#include "skinui/ImageData.h"

namespace SkinUI {

std::uint32_t PremultipliedPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                 std::uint8_t alpha) {
    const auto scale = [alpha](std::uint8_t c) -> std::uint32_t {
        // Each channel is multiplied by alpha/255 with integer division, so red 200 at alpha 128
        // gives 200*128/255 = 100. Opaque pixels skip the arithmetic.
        return alpha == 255 ? c : static_cast<std::uint32_t>(c) * alpha / 255;
    };
    return (std::uint32_t{alpha} << 24) | (scale(red) << 16) | (scale(green) << 8) | scale(blue);
}

ImagePtr DecodeImage(std::span<const std::byte> bytes, std::uint32_t mask, double scale) {
    const platform::ui::DecodedPicture decoded = platform::ui::DecodePicture(bytes);
    if (!decoded.ok()) {
        return nullptr;
    }
    const int width = decoded.width;
    const int height = decoded.height;
    auto image = std::make_shared<TImageData>();
    image->bitmap = platform::ui::Surface(width, height);
    image->width = width;
    image->height = height;
    image->mask = mask;
    image->scale = scale;
    const std::uint8_t* in = decoded.rgba.get();
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = image->bitmap.row(y);
        for (int x = 0; x < width; ++x, in += 4) {
            if (in[3] != 255) {
                image->hasAlpha = true;
            }
            row[x] = PremultipliedPixel(in[0], in[1], in[2], in[3]);
            // The key is compared with the already premultiplied pixel, so a keyed colour only
            // matches in that form. A match becomes fully transparent zero.
            if (row[x] == mask) {
                row[x] = 0;
                image->hasAlpha = true;
            }
        }
    }
    return image;
}

ImagePtr MakeColorImage(std::wstring_view colorText) {
    // The parsed value is read as alpha in the top byte, then red, green and blue in the lower
    // three.
    const std::uint32_t argb = ParseColor(colorText);
    auto image = std::make_shared<TImageData>();
    image->bitmap = platform::ui::Surface(1, 1);
    image->bitmap.setPixel(
        0, 0,
        PremultipliedPixel(static_cast<std::uint8_t>(argb >> 16),
                           static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb),
                           static_cast<std::uint8_t>(argb >> 24)));
    image->width = 1;
    image->height = 1;
    image->hasAlpha = (argb >> 24) != 255;
    image->resType = std::wstring(kColorImageType);
    return image;
}

}  // namespace SkinUI
