#include <limits>

#include "archive/PngChunks.h"
#include "markup/AttributeValues.h"
#include "skinui/ImageData.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace SkinUI {
namespace {

struct DecodedPixels {
    stbi_uc* pixels = nullptr;
    ~DecodedPixels() { stbi_image_free(pixels); }
    DecodedPixels() = default;
    DecodedPixels(const DecodedPixels&) = delete;
    DecodedPixels& operator=(const DecodedPixels&) = delete;
};

// Skin pictures are window-sized; a few bytes announcing a gigantic picture
// must not make the decoder reserve gigabytes.
constexpr long long kMaxPicturePixels = 4096LL * 4096LL;

bool HasSaneSize(std::span<const std::byte> bytes) {
    int width = 0;
    int height = 0;
    int components = 0;
    if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &components) == 0) {
        return true;  // the decoder refuses it itself
    }
    return static_cast<long long>(width) * height <= kMaxPicturePixels;
}

}  // namespace

std::uint32_t PremultipliedPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                 std::uint8_t alpha) {
    const auto scale = [alpha](std::uint8_t c) -> std::uint32_t {
        return alpha == 255 ? c : static_cast<std::uint32_t>(c) * alpha / 255;
    };
    return (std::uint32_t{alpha} << 24) | (scale(red) << 16) | (scale(green) << 8) | scale(blue);
}

ImagePtr DecodeImage(std::span<const std::byte> bytes, std::uint32_t mask) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    if (HasChunkPastTheEnd(bytes) || !HasSaneSize(bytes)) {
        return nullptr;
    }
    const auto repaired = WithoutEmptyDataChunks(bytes);
    if (repaired) {
        bytes = *repaired;
    }
    DecodedPixels decoded;
    decoded.pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &components, 4);
    if (decoded.pixels == nullptr || width <= 0 || height <= 0) {
        return nullptr;
    }
    auto image = std::make_shared<TImageData>();
    image->bitmap = platform::ui::Surface(width, height);
    image->width = width;
    image->height = height;
    image->mask = mask;
    const stbi_uc* in = decoded.pixels;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = image->bitmap.row(y);
        for (int x = 0; x < width; ++x, in += 4) {
            if (in[3] != 255) {
                image->hasAlpha = true;
            }
            row[x] = PremultipliedPixel(in[0], in[1], in[2], in[3]);
            if (row[x] == mask) {
                row[x] = 0;
                image->hasAlpha = true;
            }
        }
    }
    return image;
}

ImagePtr MakeColorImage(std::wstring_view colorText) {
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
