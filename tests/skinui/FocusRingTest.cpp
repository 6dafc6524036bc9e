// Pixels of the keyboard focus ring: two pixels of the accent colour one
// pixel off the control on every side, corners following the control's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "ControlPixels.h"
#include "draw/FocusRing.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Surface.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;

// The ring's colour and the white paper it is drawn on.
constexpr std::uint32_t kAccent = 0xFF1890FF;
constexpr std::uint32_t kPaper = 0xFFFFFFFF;

// One test parameter: a name, the control's rectangle, and its corner ellipse.
struct Shape {
    const char* name;
    ui::Rect item;
    ui::Size round;  // the control's corner ellipse
};
// Makes gtest print the shape's name in failure messages.
void PrintTo(const Shape& shape, std::ostream* out) {
    *out << shape.name;
}

class FocusRing : public ::testing::TestWithParam<Shape> {
protected:
    // Paints a 300×120 white surface and then only the ring around the parameter's item. Every
    // item starts at (40,30), which leaves room for the ring 3 pixels outside it.
    ui::Surface Paint() const {
        ui::Surface surface(300, 120);
        ui::DeviceContext dc(surface);
        dc.fillRect(ui::Rect{0, 0, 300, 120}, ui::Color::fromArgb(kPaper));
        SkinUI::PaintFocusRing(dc, GetParam().item, GetParam().round, kAccent);
        return surface;
    }
};

// On the midlines, the ring covers the 3rd and 2nd pixels outside the left and top edges, and
// `right + 1` and `right + 2` (or `bottom + 1` and `bottom + 2`) because right and bottom are
// exclusive. For "rounded", that puts the left ring at x 37–38 and the right ring at x 129–130.
// The pixels on either side of the ring, and the inside, stay paper.
TEST_P(FocusRing, IsTwoAccentPixelsOnePixelOffEverySide) {
    const ui::Rect& r = GetParam().item;
    const ui::Surface s = Paint();
    const int midX = (r.left + r.right) / 2;
    const int midY = (r.top + r.bottom) / 2;
    struct Probe {
        const char* where;
        int x;
        int y;
        bool accent;
    };
    const Probe probes[] = {
        {"left outside", r.left - 4, midY, false},
        {"left ring", r.left - 3, midY, true},
        {"left ring", r.left - 2, midY, true},
        {"left gap", r.left - 1, midY, false},
        {"right gap", r.right, midY, false},
        {"right ring", r.right + 1, midY, true},
        {"right ring", r.right + 2, midY, true},
        {"right outside", r.right + 3, midY, false},
        {"top outside", midX, r.top - 4, false},
        {"top ring", midX, r.top - 3, true},
        {"top ring", midX, r.top - 2, true},
        {"top gap", midX, r.top - 1, false},
        {"bottom gap", midX, r.bottom, false},
        {"bottom ring", midX, r.bottom + 1, true},
        {"bottom ring", midX, r.bottom + 2, true},
        {"bottom outside", midX, r.bottom + 3, false},
        {"inside", midX, midY, false},
    };
    for (const Probe& p : probes) {
        const std::uint32_t wanted = p.accent ? kAccent : kPaper;
        EXPECT_TRUE(NearColour(s.pixel(p.x, p.y), wanted, 8))
            << p.where << " (" << p.x << "," << p.y << ") is " << std::hex << s.pixel(p.x, p.y);
    }
}

TEST_P(FocusRing, CornersFollowTheControlsRounding) {
    const ui::Rect& r = GetParam().item;
    const ui::Surface s = Paint();
    const ui::Point corner{r.left - 3, r.top - 3};
    // The outermost corner pixel, at (left − 3, top − 3), is accent only for the square shape. Any
    // rounding must cut it away.
    const bool rounded = GetParam().round.width > 0;
    EXPECT_EQ(NearColour(s.pixel(corner.x, corner.y), kAccent, 8), !rounded)
        << "the ring's outer corner pixel is " << std::hex << s.pixel(corner.x, corner.y);
    // Mirror images: the same pixels at the four corners, but for the
    // rasteriser's rounding of smoothed edges.
    for (int d = 0; d < 12; ++d) {
        // For 12 columns from the corner, each top-row pixel must match its mirror across the
        // vertical centre and its mirror in the bottom row, so all four corners share one shape. A
        // tolerance of 6 allows for smoothing differences.
        const int x = r.left - 3 + d;
        const int y = r.top - 3;
        const int mirroredX = r.right + 2 - d;
        const int mirroredY = r.bottom + 2;
        EXPECT_TRUE(NearColour(s.pixel(x, y), s.pixel(mirroredX, y), 6))
            << "top row, column " << d << ": " << std::hex << s.pixel(x, y) << " "
            << s.pixel(mirroredX, y);
        EXPECT_TRUE(NearColour(s.pixel(x, y), s.pixel(x, mirroredY), 6))
            << "top and bottom rows, column " << d << ": " << std::hex << s.pixel(x, y) << " "
            << s.pixel(x, mirroredY);
    }
}

// A pill whose rounding equals its 44-pixel height, a lightly rounded box, and a square box with
// no rounding.
const Shape kShapes[] = {
    {"pill", ui::Rect{40, 30, 240, 74}, ui::Size{44, 44}},
    {"rounded", ui::Rect{40, 30, 128, 64}, ui::Size{11, 11}},
    {"square", ui::Rect{40, 30, 190, 50}, ui::Size{0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Shapes, FocusRing, ::testing::ValuesIn(kShapes),
                         [](const auto& shape) { return std::string(shape.param.name); });

}  // namespace
}  // namespace quibex::test
