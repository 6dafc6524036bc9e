/*
 * Wraps a pixel surface with alpha in each pixel's top byte, and keeps hasAlpha_ true when any
 * pixel is less than fully opaque. Each constructor works the flag out once, and copyAlphaFrom
 * keeps it current. draw reads it to choose between a plain stretched copy and alpha blending.
 */
#include "platform/ui/Picture.h"

#include <algorithm>

namespace platform::ui {

Picture::Picture(const std::uint8_t* rgba, int width, int height) {
    bool translucent = false;
    surface_ = Surface::fromRgba(rgba, width, height, &translucent);
    hasAlpha_ = translucent;
}

Picture::Picture(Surface surface) : surface_(std::move(surface)) {
    // The scan stops at the first pixel whose top byte is not 0xFF, so a fully opaque picture
    // costs one full pass and any other costs less.
    for (int y = 0; y < surface_.height() && !hasAlpha_; ++y) {
        const std::uint32_t* row = surface_.row(y);
        for (int x = 0; x < surface_.width(); ++x) {
            if ((row[x] >> 24) != 0xFF) {
                hasAlpha_ = true;
                break;
            }
        }
    }
}

void Picture::draw(DeviceContext& dc, const Rect& dest, std::uint8_t opacity) const {
    if (isEmpty()) {
        return;
    }
    Rect all{0, 0, width(), height()};
    // Blending is skipped only when every pixel is opaque and opacity is 255; otherwise the whole
    // picture is blended into dest, using per-pixel alpha only when hasAlpha_ is set.
    if (!hasAlpha_ && opacity == 255) {
        dc.stretchBlit(dest, surface_, all);
    } else {
        dc.alphaBlend(dest, surface_, all, BlendFunction{opacity, hasAlpha_});
    }
}

bool Picture::copyAlphaFrom(const Picture& other) {
    if (other.width() != width() || other.height() != height()) {
        return false;
    }
    hasAlpha_ = false;
    for (int y = 0; y < height(); ++y) {
        std::uint32_t* row = surface_.row(y);
        const std::uint32_t* alphaRow = other.surface_.row(y);
        for (int x = 0; x < width(); ++x) {
            std::uint32_t p = row[x];
            std::uint32_t oldA = p >> 24;
            std::uint32_t newA = alphaRow[x] >> 24;
            auto rescale = [&](std::uint32_t c) {
                if (oldA == 0) {
                    return std::uint32_t{0};
                }
                // Channels are held premultiplied: each is divided by the old alpha and scaled by
                // the new one. For example, c=100 with oldA=200 gives straight 128, and newA=100
                // then gives (128*100+127)/255=50. Where the old alpha is 0, the colour is lost to
                // 0.
                std::uint32_t straight = std::min<std::uint32_t>(255, (c * 255 + oldA / 2) / oldA);
                return (straight * newA + 127) / 255;
            };
            row[x] = (newA << 24) | (rescale((p >> 16) & 0xFF) << 16) |
                     (rescale((p >> 8) & 0xFF) << 8) | rescale(p & 0xFF);
            if (newA != 255) {
                hasAlpha_ = true;
            }
        }
    }
    return true;
}

}  // namespace platform::ui
