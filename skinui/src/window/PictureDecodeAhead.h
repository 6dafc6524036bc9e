#pragma once
// A window's large background picture decoded on a thread of its own while
// the window is still being set up, so its first frame need not wait for the
// whole decode. The first draw that asks for the picture takes the result.
#include <cstddef>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "skinui/ImageData.h"

namespace SkinUI {

class PictureDecodeAhead {
public:
    PictureDecodeAhead() = default;
    PictureDecodeAhead(const PictureDecodeAhead&) = delete;
    PictureDecodeAhead& operator=(const PictureDecodeAhead&) = delete;
    // Waits for decodes nobody took: their thread reads only its own bytes.
    ~PictureDecodeAhead() = default;

    // Starts decoding `bytes`, the rendering of `name` at `pictureScale`. Where
    // no thread can be had, the picture is simply decoded when first drawn.
    void Start(std::wstring_view name, std::uint32_t mask, std::vector<std::byte> bytes,
               double pictureScale);
    // The picture decoded for `name` with `mask`, waiting for it if needed;
    // null when none was started (or the bytes were no picture). Each decode
    // is taken once.
    ImagePtr Take(std::wstring_view name, std::uint32_t mask);

private:
    struct Pending {
        std::wstring name;
        std::uint32_t mask = 0;
        std::future<ImagePtr> picture;
    };
    std::vector<Pending> pending_;
};

}  // namespace SkinUI
