#pragma once
// A bitmap that owns its pixels: 32 bits per pixel, blue, green, red, alpha
// bytes in memory (0xAARRGGBB as a little-endian word), colour premultiplied
// by alpha. Rows are stored top-down, or bottom-up (row 0 of memory is the
// bottom row) like a bottom-up device-independent bitmap. Coordinates given
// to its functions are always counted from the top.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

enum class RowOrder { TopDown, BottomUp };

class Surface {
public:
    Surface() = default;
    // Cleared to transparent black. Sizes below 0 count as 0.
    Surface(int width, int height, RowOrder order = RowOrder::TopDown);
    Surface(const Surface& other);
    Surface& operator=(const Surface& other);
    Surface(Surface&&) noexcept = default;
    Surface& operator=(Surface&&) noexcept = default;
    ~Surface() = default;

    // From 8-bit RGBA rows (straight alpha, as a PNG decoder delivers them).
    // `hasAlpha` tells whether any pixel is not fully opaque.
    static Surface fromRgba(const std::uint8_t* rgba, int width, int height,
                            bool* hasAlpha = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size{width_, height_}; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    int stride() const { return width_ * 4; }
    RowOrder rowOrder() const { return order_; }
    // The first byte of memory (the top row, or the bottom row when bottom-up).
    std::uint8_t* bits() { return reinterpret_cast<std::uint8_t*>(pixels_.data()); }
    const std::uint8_t* bits() const {
        return reinterpret_cast<const std::uint8_t*>(pixels_.data());
    }
    // Row y counted from the top.
    std::uint32_t* row(int y);
    const std::uint32_t* row(int y) const;
    // Premultiplied 0xAARRGGBB; 0 outside the surface.
    std::uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, std::uint32_t premultipliedArgb);
    void clear(std::uint32_t premultipliedArgb = 0);

    // Writes a PNG file (straight alpha); false when it cannot be written.
    [[nodiscard]] bool savePng(const std::string& path) const;
    // Reads a PNG file into a top-down surface; an empty surface on failure.
    static Surface loadPng(const std::string& path);

private:
    int width_ = 0;
    int height_ = 0;
    RowOrder order_ = RowOrder::TopDown;
    std::vector<std::uint32_t> pixels_;
};

// Premultiplies a straight-alpha colour.
std::uint32_t Premultiply(Color color);

}  // namespace platform::ui
