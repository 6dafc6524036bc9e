// Skin pictures: whatever bytes decode give a picture whose pixels are
// premultiplied (no colour above its alpha) and whose transparency flag
// tells the truth; pixels written into a real PNG read back premultiplied,
// with the mask colour cleared. The first byte chooses: even, the rest is a
// picture file; odd, the rest gives a mask, a size and pixels to write.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "TestPng.h"
#include "skinui/ImageData.h"

using namespace quibex::fuzz;

namespace {

constexpr const char* kTarget = "picture_decode";

// Views the string's bytes as a byte span without copying. The span is valid only while the string
// lives, which holds for png across its DecodeImage call.
std::span<const std::byte> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

// Checks any decoded picture for three things: a positive size that matches its bitmap, every
// pixel premultiplied, and translucency reported. Pixels are read as ARGB, with alpha in the top
// byte.
void CheckPicture(const SkinUI::TImageData& image) {
    QUIBEX_FUZZ_CHECK(kTarget, image.width > 0 && image.height > 0,
                      "a decoded picture has no pixels");
    QUIBEX_FUZZ_CHECK(kTarget,
                      image.bitmap.width() == image.width && image.bitmap.height() == image.height,
                      "the bitmap does not have the picture's size");
    bool translucent = false;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.bitmap.pixel(x, y);
            const std::uint32_t alpha = p >> 24;
            translucent = translucent || alpha != 255;
            // Premultiplied means no channel exceeds alpha: with an alpha of 0x80, a red of 0x90
            // fails.
            QUIBEX_FUZZ_CHECK(
                kTarget,
                ((p >> 16) & 0xFF) <= alpha && ((p >> 8) & 0xFF) <= alpha && (p & 0xFF) <= alpha,
                "a colour is above its alpha: not premultiplied");
        }
    }
    // The check runs one way only: an opaque picture may still have hasAlpha set.
    QUIBEX_FUZZ_CHECK(kTarget, !translucent || image.hasAlpha,
                      "a translucent picture says it is opaque");
}

void CheckWritten(FuzzInput& input) {
    // Packs a 24-bit range value above one more byte: a Range of 0x123456 and a Byte of 0x78 give
    // the mask 0x12345678.
    const std::uint32_t mask = input.Range(0, 0xFFFFFF) << 8 | input.Byte();
    const int width = static_cast<int>(input.Range(1, 24));
    const int height = static_cast<int>(input.Range(1, 24));
    // Sides of 1 to 24 keep the pixel count between 1 and 576, never zero.
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(width * height));
    for (std::uint32_t& p : argb) {
        // Mostly the few values that matter: opaque, clear, half, the mask.
        switch (input.Range(0, 4)) {
            case 0:
                p = 0xFF000000U | input.Range(0, 0xFFFFFF);
                break;
            case 1:
                p = input.Range(0, 0xFFFFFF);
                break;
            case 2:
                p = mask;
                break;
            // Cases 3 and 4 land here: any colour with an arbitrary alpha byte.
            default:
                p = input.Range(0, 0xFFFFFF) | std::uint32_t{input.Byte()} << 24;
        }
    }
    // The callback reads argb in row-major order, at index y * width + x, the same order used for
    // the comparison below.
    const std::string png = quibex::test::MakePng(width, height, [&argb, width](int x, int y) {
        return argb[static_cast<std::size_t>(y * width + x)];
    });
    const SkinUI::ImagePtr image = SkinUI::DecodeImage(Bytes(png), mask);
    QUIBEX_FUZZ_CHECK(kTarget, image != nullptr, "a written PNG does not decode");
    QUIBEX_FUZZ_CHECK(kTarget, image->width == width && image->height == height,
                      "a written PNG decodes to another size");
    QUIBEX_FUZZ_CHECK(kTarget, image->mask == mask, "the mask is not kept");
    bool expectAlpha = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = argb[static_cast<std::size_t>(y * width + x)];
            // Compares against the premultiplied form of what was written, since decoding
            // premultiplies.
            std::uint32_t expected = SkinUI::PremultipliedPixel(
                static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24));
            expectAlpha = expectAlpha || (p >> 24) != 255;
            // The mask is matched against the premultiplied value. A pixel that equals the mask
            // after premultiplying must read back as 0, and it makes the picture count as having
            // alpha.
            if (expected == mask) {
                expected = 0;
                expectAlpha = true;
            }
            QUIBEX_FUZZ_CHECK(kTarget, image->bitmap.pixel(x, y) == expected,
                              "a written pixel reads back different");
        }
    }
    QUIBEX_FUZZ_CHECK(kTarget, image->hasAlpha == expectAlpha,
                      "the transparency flag does not match the pixels written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    if (input.Byte() % 2 == 0) {
        // Either no mask or one fixed mask, chosen by a single range draw.
        const std::uint32_t mask = input.Range(0, 1) == 0 ? 0 : 0xFFFF00FFU;
        if (const SkinUI::ImagePtr image = SkinUI::DecodeImage(Bytes(input.Rest()), mask)) {
            CheckPicture(*image);
        }
    } else {
        CheckWritten(input);
    }
    return 0;
}
