/*
 * Turns a byte span into RGBA pixels through stb_image, with checks run in a fixed order before
 * any decoding. The span must be non-empty and fit in an int length, carry the PNG signature, have
 * no chunk running past the end and pass a header-only pixel count. Empty data chunks may then be
 * stripped into a copy. The result owns its pixels, released through FreeDecodedPixels, and the
 * PictureError it carries maps to text through DescribePictureError.
 */
#include "platform/ui/PictureDecoder.h"

#include <limits>

#include "PngChunks.h"

// The only place stb_image is compiled, with its PNG decoder alone: the
// skin's pictures are PNG, and the other formats' parsers are attack surface
// the program does not need.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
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

namespace platform::ui {
namespace {

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool HasPngSignature(std::span<const std::byte> bytes) {
    // Spans shorter than the 8-byte signature fail here before any byte is read.
    if (bytes.size() < sizeof kPngSignature) {
        return false;
    }
    for (std::size_t i = 0; i < sizeof kPngSignature; ++i) {
        if (std::to_integer<unsigned char>(bytes[i]) != kPngSignature[i]) {
            return false;
        }
    }
    return true;
}

const stbi_uc* AsDecoderInput(std::span<const std::byte> bytes) {
    return reinterpret_cast<const stbi_uc*>(bytes.data());
}

bool HasSaneSize(std::span<const std::byte> bytes) {
    int width = 0;
    int height = 0;
    int components = 0;
    if (stbi_info_from_memory(AsDecoderInput(bytes), static_cast<int>(bytes.size()), &width,
                              &height, &components) == 0) {
        return true;  // the decoder refuses it itself
    }
    // The product is taken in long long, so a 70000 by 70000 header (4.9 billion pixels) is
    // compared correctly instead of overflowing int.
    return static_cast<long long>(width) * height <= kMaxPicturePixels;
}

DecodedPicture Failed(PictureError error) {
    DecodedPicture failed;
    failed.error = error;
    return failed;
}

}  // namespace

void FreeDecodedPixels::operator()(std::uint8_t* pixels) const {
    stbi_image_free(pixels);
}

const char* DescribePictureError(PictureError error) {
    switch (error) {
        case PictureError::None:
            return "decoded";
        case PictureError::NoBytes:
            return "no bytes";
        case PictureError::TooManyBytes:
            return "file too large";
        case PictureError::ChunkPastTheEnd:
            return "a chunk runs past the end of the file";
        case PictureError::TooManyPixels:
            return "picture too large";
        case PictureError::Undecodable:
            return "not a picture";
    }
    // Reached only for values outside the listed enumerators.
    return "not a picture";
}

DecodedPicture DecodePicture(std::span<const std::byte> bytes) {
    if (bytes.empty()) {
        return Failed(PictureError::NoBytes);
    }
    // Every later stb_image call takes the length as int, so larger spans are refused rather than
    // truncated.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return Failed(PictureError::TooManyBytes);
    }
    // Nothing but a PNG reaches the decoder.
    if (!HasPngSignature(bytes)) {
        return Failed(PictureError::Undecodable);
    }
    if (HasChunkPastTheEnd(bytes)) {
        return Failed(PictureError::ChunkPastTheEnd);
    }
    if (!HasSaneSize(bytes)) {
        return Failed(PictureError::TooManyPixels);
    }
    const auto repaired = WithoutEmptyDataChunks(bytes);
    if (repaired) {
        // From here bytes views repaired's storage, which stays alive until the function returns,
        // past the decode below.
        bytes = *repaired;
    }
    DecodedPicture picture;
    int components = 0;
    // Requesting 4 components makes the output RGBA whatever the file stores; components only
    // receives the file's own count.
    picture.rgba.reset(stbi_load_from_memory(AsDecoderInput(bytes), static_cast<int>(bytes.size()),
                                             &picture.width, &picture.height, &components, 4));
    if (!picture.rgba || picture.width <= 0 || picture.height <= 0) {
        return Failed(PictureError::Undecodable);
    }
    return picture;
}

}  // namespace platform::ui
