/*
 * Holds a width-by-height grid of 32-bit premultiplied ARGB pixels in one vector, reached through
 * row(). row() maps a logical row to its memory row according to RowOrder, so top-down and
 * bottom-up surfaces share the same pixel code. fromRgba converts straight RGBA bytes. savePng and
 * loadPng copy rows to and from cairo ARGB32 image surfaces, which use the same premultiplied
 * layout, honouring cairo's row stride.
 */
#include "platform/ui/Surface.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace platform::ui {

// Scales each colour channel by alpha/255, rounding to nearest, and leaves alpha in the top byte.
// Example: red 200 at alpha 128 gives (200*128+127)/255 = 100.
std::uint32_t Premultiply(Color color) {
    const std::uint32_t a = color.alpha();
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(color.red()) << 16) | (mul(color.green()) << 8) | mul(color.blue());
}

// Negative sizes become 0, and every pixel starts as 0, fully transparent.
Surface::Surface(int width, int height, RowOrder order)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), order_(order) {
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
}

Surface::Surface(const Surface& other) = default;
Surface& Surface::operator=(const Surface& other) = default;

// Reads width*height*4 bytes in R,G,B,A order, with row y at byte offset y*width*4. hasAlpha is
// set when any alpha byte is not 255. A null rgba gives an all-zero surface and hasAlpha false.
Surface Surface::fromRgba(const std::uint8_t* rgba, int width, int height, bool* hasAlpha) {
    Surface s(width, height);
    bool translucent = false;
    if (rgba != nullptr) {
        for (int y = 0; y < s.height_; ++y) {
            std::uint32_t* out = s.row(y);
            const std::uint8_t* in = rgba + static_cast<size_t>(y) * s.width_ * 4;
            for (int x = 0; x < s.width_; ++x, in += 4) {
                if (in[3] != 255) {
                    translucent = true;
                }
                out[x] = Premultiply(Color::fromArgb((std::uint32_t{in[3]} << 24) |
                                                     (std::uint32_t{in[0]} << 16) |
                                                     (std::uint32_t{in[1]} << 8) | in[2]));
            }
        }
    }
    if (hasAlpha != nullptr) {
        *hasAlpha = translucent;
    }
    return s;
}

std::uint32_t* Surface::row(int y) {
    // For bottom-up order, logical row 0 is the last memory row; with height 4, y=0 maps to memory
    // row 3.
    int memoryRow = order_ == RowOrder::TopDown ? y : height_ - 1 - y;
    return pixels_.data() + static_cast<size_t>(memoryRow) * width_;
}

const std::uint32_t* Surface::row(int y) const {
    int memoryRow = order_ == RowOrder::TopDown ? y : height_ - 1 - y;
    return pixels_.data() + static_cast<size_t>(memoryRow) * width_;
}

// Coordinates outside the surface read as 0.
std::uint32_t Surface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return row(y)[x];
}

void Surface::setPixel(int x, int y, std::uint32_t premultipliedArgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    row(y)[x] = premultipliedArgb;
}

void Surface::clear(std::uint32_t premultipliedArgb) {
    std::fill(pixels_.begin(), pixels_.end(), premultipliedArgb);
}

bool Surface::savePng(const std::string& path) const {
    if (isEmpty()) {
        return false;
    }
    // Fails on an empty surface. The cairo surface is flushed before its memory is written
    // directly and marked dirty afterwards. Rows are copied one by one because cairo's stride can
    // exceed width*4.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(out);
        return false;
    }
    cairo_surface_flush(out);
    unsigned char* data = cairo_image_surface_get_data(out);
    int outStride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < height_; ++y) {
        std::memcpy(data + static_cast<size_t>(y) * outStride, row(y),
                    static_cast<size_t>(width_) * 4);
    }
    cairo_surface_mark_dirty(out);
    bool ok = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(out);
    return ok;
}

Surface Surface::loadPng(const std::string& path) {
    cairo_surface_t* in = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(in) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(in);
        // A file that cairo cannot load yields a default-constructed Surface.
        return Surface();
    }
    int w = cairo_image_surface_get_width(in);
    int h = cairo_image_surface_get_height(in);
    cairo_format_t format = cairo_image_surface_get_format(in);
    Surface s(w, h);
    cairo_surface_flush(in);
    const unsigned char* data = cairo_image_surface_get_data(in);
    int inStride = cairo_image_surface_get_stride(in);
    for (int y = 0; y < h; ++y) {
        std::memcpy(s.row(y), data + static_cast<size_t>(y) * inStride, static_cast<size_t>(w) * 4);
        // RGB24 leaves the top byte unspecified, so alpha is forced to opaque.
        if (format == CAIRO_FORMAT_RGB24) {
            for (int x = 0; x < w; ++x) {
                s.row(y)[x] |= 0xFF000000u;
            }
        }
    }
    cairo_surface_destroy(in);
    return s;
}

}  // namespace platform::ui
