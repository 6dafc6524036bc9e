#pragma once
// The shadow's pixel arithmetic, without a window: the kernel, the row spans
// of a window region, erosion, the blurred border and the fill-and-cut that
// leaves the area behind the window clear. Every write is clipped to the
// picture, whatever the size, offsets and window size.

#include <cstdint>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Region.h"
#include "platform/ui/Surface.h"

namespace SkinUI::shadow {

struct ShadowLook {
    int size = 0;        // how far the shadow reaches beyond the window
    int sharpness = 5;   // width of the blurred edge
    int darkness = 150;  // alpha of the darkest part
    int xOffset = 5;
    int yOffset = 5;
    std::uint32_t color = 0;  // 0x00BBGGRR
};

// One row's covered columns, end excluded; empty when start >= end.
struct RowSpan {
    int start = 0;
    int end = 0;
    bool empty() const { return start >= end; }
};

// Premultiplied 0xAARRGGBB of the colour 0x00BBGGRR at `alpha`.
std::uint32_t ShadowPixel(std::uint32_t color, std::uint32_t alpha);

int KernelRadius(const ShadowLook& look);  // K = max(size, sharpness)
// (2K+1)² premultiplied pixels, row by row; the centre is at (K, K).
std::vector<std::uint32_t> MakeKernel(const ShadowLook& look);

// First and last+1 covered column of each row of a window `height` rows high.
std::vector<RowSpan> RegionRows(const platform::ui::Region& region, int height);

// The shadow picture, `window` grown by `size` on every side (empty when that
// leaves nothing), stored bottom-up like the layered window wants it.
platform::ui::Surface ComputeShadow(const platform::ui::Region& region, platform::ui::Size window,
                                    const ShadowLook& look);

}  // namespace SkinUI::shadow
