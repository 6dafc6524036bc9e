#pragma once
// The one picture decoder of the program: PNG bytes (skin pictures, the
// window icons) into straight-alpha RGBA pixels; any other format is refused
// before a parser sees it. Input that
// would make the decoder misbehave or reserve far more memory than the file
// could fill is refused before decoding. No state; any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace platform::ui {

// Pictures of the skin and the icons are window-sized; a few bytes announcing
// a gigantic picture must not make the decoder reserve gigabytes.
inline constexpr long long kMaxPicturePixels = 4096LL * 4096LL;

enum class PictureError {
    None,
    NoBytes,          // nothing to decode
    TooManyBytes,     // more than the decoder can address (2 GiB)
    ChunkPastTheEnd,  // a PNG chunk announces more data than the file holds
    TooManyPixels,    // the picture announces more than kMaxPicturePixels
    Undecodable,      // no PNG, or damaged
};

// A short English description of the error, for log lines.
const char* DescribePictureError(PictureError error);

struct FreeDecodedPixels {
    void operator()(std::uint8_t* pixels) const;
};

// Rows of red, green, blue, alpha bytes, top row first, colour not
// premultiplied; empty (no pixels, size 0×0) when decoding failed.
struct DecodedPicture {
    PictureError error = PictureError::None;
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint8_t[], FreeDecodedPixels> rgba;

    bool ok() const { return error == PictureError::None; }
};

[[nodiscard]] DecodedPicture DecodePicture(std::span<const std::byte> bytes);

}  // namespace platform::ui
