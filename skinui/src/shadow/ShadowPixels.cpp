/*
 * Builds a drop-shadow picture from a window's region as premultiplied pixels. ComputeShadow turns
 * the region into per-row spans, moves them into the grown picture, erodes them when sharpness
 * exceeds size, stamps a radial kernel along the eroded shape's border keeping the larger value at
 * each pixel, and then fills the inside at full darkness while clearing the part lying behind the
 * window. ShadowCanvas clips every write to the picture.
 */
#include "shadow/ShadowPixels.h"

#include <algorithm>
#include <cmath>

namespace SkinUI::shadow {

using platform::ui::Region;
using platform::ui::RowOrder;
using platform::ui::Size;
using platform::ui::Surface;

namespace {

// An empty row: its start lies right of every real end, so a neighbour of
// an empty row is border along its whole length.
constexpr int kFarRight = 1 << 28;
// Start far right and end far left: empty() holds, and as a neighbour its start wins every max and
// its end wins every min.
constexpr RowSpan kEmptyRow{kFarRight, -kFarRight};

// Rows outside the vector read as empty, so the first and last rows always have an empty
// neighbour.
RowSpan RowAt(const std::vector<RowSpan>& rows, int i) {
    return i >= 0 && i < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(i)]
                                                       : kEmptyRow;
}

// Each pass narrows every row by one column on each side and makes it no
// wider than its neighbours allow, so the shape shrinks by one pixel all round.
void Erode(std::vector<RowSpan>& rows, int passes) {
    std::vector<RowSpan> next(rows.size());
    // Zero or negative passes leave the rows unchanged. Example: three rows [2,10): one pass turns
    // the middle into [3,9), while the outer two, each next to an empty row, become empty.
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            RowSpan above = RowAt(rows, i - 1);
            RowSpan here = RowAt(rows, i);
            RowSpan below = RowAt(rows, i + 1);
            RowSpan eroded{std::max({above.start, here.start, below.start}) + 1,
                           std::min({above.end, here.end, below.end}) - 1};
            next[static_cast<std::size_t>(i)] = eroded.empty() ? kEmptyRow : eroded;
        }
        // next holds the finished pass; the swap makes it the next pass's input, and the old
        // buffer is fully overwritten before it is read again.
        rows.swap(next);
    }
}

class ShadowCanvas {
public:
    explicit ShadowCanvas(Surface& surface) : surface_(surface) {}

    // Lays the kernel centred on (cx, cy), keeping the larger of the old and the kernel pixel.
    // Comparing whole pixels works because alpha is the top byte, and taking the max instead of
    // adding keeps overlapping stamps from exceeding darkness. first and last drop kernel columns
    // that would fall left of 0 or at or beyond the width.
    void stampMax(const std::vector<std::uint32_t>& kernel, int radius, int cx, int cy) {
        const int side = 2 * radius + 1;
        for (int ky = 0; ky < side; ++ky) {
            const int y = cy - radius + ky;
            if (y < 0 || y >= surface_.height()) {
                continue;
            }
            std::uint32_t* row = surface_.row(y);
            const std::uint32_t* in = kernel.data() + static_cast<std::size_t>(ky * side);
            const int first = std::max(0, radius - cx);
            const int last = std::min(side, surface_.width() - cx + radius);
            for (int kx = first; kx < last; ++kx) {
                std::uint32_t& pixel = row[cx - radius + kx];
                pixel = std::max(pixel, in[kx]);
            }
        }
    }

    void setRun(int y, int from, int to, std::uint32_t value) {
        if (y < 0 || y >= surface_.height()) {
            return;
        }
        from = std::max(from, 0);
        to = std::min(to, surface_.width());
        if (from < to) {
            std::uint32_t* row = surface_.row(y);
            std::fill(row + from, row + to, value);
        }
    }

private:
    Surface& surface_;
};

}  // namespace

// Colour is 0x00BBGGRR, so red is the low byte. Example: colour 0x000000FF at alpha 128 gives red
// 255*128/255 = 128, producing 0x80800000.
std::uint32_t ShadowPixel(std::uint32_t color, std::uint32_t alpha) {
    const std::uint32_t red = color & 0xFFu;
    const std::uint32_t green = (color >> 8) & 0xFFu;
    const std::uint32_t blue = (color >> 16) & 0xFFu;
    return (alpha << 24) | ((red * alpha / 255) << 16) | ((green * alpha / 255) << 8) |
           (blue * alpha / 255);
}

int KernelRadius(const ShadowLook& look) {
    return std::max({look.size, look.sharpness, 0});
}

std::vector<std::uint32_t> MakeKernel(const ShadowLook& look) {
    const int radius = KernelRadius(look);
    // Full darkness out to distance size - sharpness. Example: size 4 and sharpness 2 give radius
    // 4, centre 2 and a 9x9 kernel; with sharpness above size the centre is 0 and falloff begins
    // at the middle pixel.
    const int centre = look.size > look.sharpness ? look.size - look.sharpness : 0;
    const int side = 2 * radius + 1;
    std::vector<std::uint32_t> kernel(static_cast<std::size_t>(side * side), 0);
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            std::uint32_t alpha = 0;
            if (d < centre) {
                alpha = static_cast<std::uint32_t>(look.darkness);
            } else if (d <= radius) {
                // Linear falloff over sharpness + 1 steps past the centre. Example: centre 2,
                // sharpness 2, darkness 150 gives alpha 100 at d = 3 and 50 at d = 4. Pixels
                // beyond the radius stay 0.
                alpha = static_cast<std::uint32_t>((1.0 - (d - centre) / (look.sharpness + 1)) *
                                                   look.darkness);
            } else {
                continue;
            }
            kernel[static_cast<std::size_t>((dy + radius) * side + dx + radius)] =
                ShadowPixel(look.color, alpha);
        }
    }
    return kernel;
}

std::vector<RowSpan> RegionRows(const Region& region, int height) {
    std::vector<RowSpan> rows(static_cast<std::size_t>(std::max(height, 0)), kEmptyRow);
    for (int y = 0; y < height; ++y) {
        int first = 0;
        int last = 0;
        // rowExtent reports an inclusive last column, hence the +1; rows it rejects stay empty.
        if (region.rowExtent(y, first, last)) {
            rows[static_cast<std::size_t>(y)] = RowSpan{first, last + 1};
        }
    }
    return rows;
}

namespace {

// The window's own rows, clipped to the window.
std::vector<RowSpan> ClippedWindowRows(const Region& region, Size window) {
    std::vector<RowSpan> windowRows = RegionRows(region, window.height);
    for (RowSpan& row : windowRows) {
        row.start = std::max(row.start, 0);
        row.end = std::min(row.end, window.width);
        if (row.empty()) {
            row = kEmptyRow;
        }
    }
    return windowRows;
}

// The same rows moved into shadow coordinates.
std::vector<RowSpan> ShadowRows(const std::vector<RowSpan>& windowRows, Size window,
                                const ShadowLook& look, int height) {
    // Size may be negative, and then window rows that land outside the picture are dropped.
    std::vector<RowSpan> rows(static_cast<std::size_t>(height), kEmptyRow);
    for (int y = 0; y < window.height; ++y) {
        const int shadowRow = y + look.size;
        const RowSpan& row = windowRows[static_cast<std::size_t>(y)];
        if (shadowRow >= 0 && shadowRow < height && !row.empty()) {
            rows[static_cast<std::size_t>(shadowRow)] =
                RowSpan{row.start + look.size, row.end + look.size};
        }
    }
    return rows;
}

// Blur: stamp the kernel on every border pixel of the eroded shape.
void StampBorder(ShadowCanvas& canvas, const std::vector<RowSpan>& rows, const ShadowLook& look,
                 int height) {
    const int radius = KernelRadius(look);
    const std::vector<std::uint32_t> kernel = MakeKernel(look);
    // Only rows at least radius away from the top and bottom edges get a stamp.
    for (int i = radius; i < height - radius; ++i) {
        const RowSpan here = RowAt(rows, i);
        if (here.empty()) {
            continue;
        }
        const RowSpan above = RowAt(rows, i - 1);
        const RowSpan below = RowAt(rows, i + 1);
        int j = here.start;
        // Left border: columns no neighbour covers, plus one more. Example: here [5,20), above
        // [8,18), below [6,19) stamp columns 5 to 8; the right loop then stamps 17 to 19.
        for (; j < std::min(std::max(above.start, below.start) + 1, here.end); ++j) {
            canvas.stampMax(kernel, radius, j, i);
        }
        // Starting no earlier than j keeps a narrow row from being stamped twice.
        for (j = std::max(j, std::min(above.end, below.end) - 1); j < here.end; ++j) {
            canvas.stampMax(kernel, radius, j, i);
        }
    }
}

// Fill the inside at full darkness, and clear what lies behind the window.
void FillInside(ShadowCanvas& canvas, const std::vector<RowSpan>& rows,
                const std::vector<RowSpan>& windowRows, Size window, const ShadowLook& look,
                int height) {
    const int radius = KernelRadius(look);
    const std::uint32_t centre = ShadowPixel(look.color, static_cast<std::uint32_t>(look.darkness));
    // Starts at the earlier of row radius and the window's first row in the picture (size -
    // yOffset), never below 0, so the cut also reaches rows in the border band.
    const int firstRow = std::max(0, std::min(radius, std::max(look.size - look.yOffset, 0)));
    const int endRow = std::min(
        height, std::max(height - radius, std::min(window.height + look.size - look.yOffset,
                                                   window.height + 2 * look.size)));
    // The picture's left edge sits at window.left + xOffset - size, so window column c is picture
    // column c + shift. Example: size 3 and xOffset 5 give shift -2.
    const int shift = look.size - look.xOffset;
    for (int i = firstRow; i < endRow; ++i) {
        const RowSpan here = RowAt(rows, i);
        // Same mapping for rows: picture row i lies over window row i - size + yOffset.
        const int windowRow = i - look.size + look.yOffset;
        const RowSpan behind = windowRow >= 0 && windowRow < window.height
                                   ? windowRows[static_cast<std::size_t>(windowRow)]
                                   : kEmptyRow;
        if (behind.empty()) {
            canvas.setRun(i, here.start, here.end, centre);
            continue;
        }
        const int cutStart = behind.start + shift;
        const int cutEnd = behind.end + shift;
        canvas.setRun(i, here.start, std::min(cutStart, here.end), centre);
        // The cut is written across the window's whole footprint, even outside here, which clears
        // any blur stamped behind the window.
        canvas.setRun(i, cutStart, cutEnd, 0);
        canvas.setRun(i, std::max(cutEnd, here.start), here.end, centre);
    }
}

}  // namespace

Surface ComputeShadow(const Region& region, Size window, const ShadowLook& look) {
    const int width = window.width + 2 * look.size;
    const int height = window.height + 2 * look.size;
    // A negative size can shrink the picture to nothing; an empty Surface is returned then.
    if (window.width <= 0 || window.height <= 0 || width <= 0 || height <= 0) {
        return Surface();
    }
    Surface out(width, height, RowOrder::BottomUp);
    ShadowCanvas canvas(out);
    const std::vector<RowSpan> windowRows = ClippedWindowRows(region, window);
    std::vector<RowSpan> rows = ShadowRows(windowRows, window, look, height);
    // Erosion runs sharpness - size passes, so the shape shrinks by that many pixels.
    Erode(rows, look.sharpness - look.size);
    // The fill must follow the stamping, so that its cut overwrites blur behind the window and its
    // centre colour covers the eroded inside.
    StampBorder(canvas, rows, look, height);
    FillInside(canvas, rows, windowRows, window, look, height);
    return out;
}

}  // namespace SkinUI::shadow
