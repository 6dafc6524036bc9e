#pragma once
// A decoded picture for controls that play or draw pictures: premultiplied
// pixels, its size, and whether any pixel is translucent. Made from the
// 8-bit RGBA pixels a decoder delivers.

#include <cstdint>

#include "platform/ui/DeviceContext.h"
#include "platform/ui/Surface.h"

namespace platform::ui {

class Picture {
public:
    Picture() = default;
    Picture(const std::uint8_t* rgba, int width, int height);
    explicit Picture(Surface surface);

    bool isEmpty() const { return surface_.isEmpty(); }
    int width() const { return surface_.width(); }
    int height() const { return surface_.height(); }
    bool hasAlpha() const { return hasAlpha_; }
    const Surface& surface() const { return surface_; }
    Surface& surface() { return surface_; }

    // Draws the whole picture into `dest`, scaled, blended with `opacity`.
    void draw(DeviceContext& dc, const Rect& dest, std::uint8_t opacity = 255) const;
    // Copies the alpha channel of `other` (same size) into this picture,
    // rescaling the colour so it stays premultiplied. False when sizes differ.
    bool copyAlphaFrom(const Picture& other);

private:
    Surface surface_;
    bool hasAlpha_ = false;
};

}  // namespace platform::ui
