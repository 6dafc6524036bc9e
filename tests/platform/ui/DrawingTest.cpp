// Drawing on premultiplied surfaces: the arithmetic of blending, gradients,
// clipping and copies, checked pixel by pixel.

#include <gtest/gtest.h>

#include "platform/ui/DeviceContext.h"
#include "platform/ui/Picture.h"

namespace {

using namespace platform::ui;

// Rounded a*b/255, the way 8-bit compositing multiplies.
std::uint32_t Mul(std::uint32_t a, std::uint32_t b) {
    // Adding 0x80 rounds to nearest, and adding t >> 8 before the final shift divides by 255
    // rather than 256. For example, Mul(128, 255): t = 32768, and (32768 + 128) >> 8 = 128.
    // Mul(64, 128) gives 32, where the exact value is 32.1.
    std::uint32_t t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

// Reads one 8-bit channel of an ARGB pixel: shift 24 is alpha, 16 red, 8 green and 0 blue.
std::uint32_t Channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// Rect takes left, top, right, bottom with the right and bottom edges exclusive. The colour's zero
// alpha still gives an opaque 0xFF fill.
TEST(DrawingTest, FillRectIsOpaqueAndStopsAtItsEdges) {
    Surface s(10, 10);
    DeviceContext dc(s);
    dc.fillRect(Rect{2, 3, 6, 8}, Color::fromArgb(0x00123456));
    EXPECT_EQ(s.pixel(2, 3), 0xFF123456u) << "alpha of a fill colour is ignored";
    EXPECT_EQ(s.pixel(5, 7), 0xFF123456u);
    EXPECT_EQ(s.pixel(6, 7), 0u) << "right edge excluded";
    EXPECT_EQ(s.pixel(5, 8), 0u) << "bottom edge excluded";
    EXPECT_EQ(s.pixel(1, 3), 0u);
}

// `dst` may itself be translucent. With `perPixel` false, the source's alpha byte counts as 255.
struct BlendCase {
    std::uint32_t src;  // premultiplied
    std::uint32_t dst;
    std::uint8_t constantAlpha;
    bool perPixel;
};

// The expected value is premultiplied source-over with a constant alpha: out = src·ca + dst·(255 −
// srcA·ca). For the first row, scaled alpha is Mul(128, 255) = 128. Red is then Mul(0x40, 255) =
// 64 plus nothing from the blue destination. Blue is 0 + Mul(255, 127) = 127.
TEST(DrawingTest, AlphaBlendFollowsPremultipliedSourceOver) {
    const BlendCase kCases[] = {
        {0x80400000, 0xFF0000FF, 255, true},   // half-transparent dark red over blue
        {0x80400000, 0xFF0000FF, 128, true},   // and at half constant alpha
        {0xFFFF8000, 0xFF000000, 128, true},   // opaque orange faded to half
        {0x00000000, 0xFF336699, 255, true},   // transparent source leaves it alone
        {0x20FF0000, 0xFF00FF00, 200, false},  // alpha byte ignored without per-pixel alpha
        {0xFF102030, 0x80404040, 255, true},   // over a translucent destination
    };
    for (const auto& c : kCases) {
        Surface src(4, 4);
        src.clear(c.src);
        Surface dst(4, 4);
        dst.clear(c.dst);
        DeviceContext dc(dst);
        dc.alphaBlend(Rect{0, 0, 4, 4}, src, Rect{0, 0, 4, 4},
                      BlendFunction{c.constantAlpha, c.perPixel});
        std::uint32_t srcAlpha = c.perPixel ? (c.src >> 24) : 255;
        std::uint32_t srcPixel = c.perPixel ? c.src : (c.src | 0xFF000000u);
        std::uint32_t scaledAlpha = Mul(srcAlpha, c.constantAlpha);
        // The alpha channel uses the already scaled alpha, while each colour is scaled by the
        // constant alpha alone. min() caps a sum that could pass 255.
        for (int shift : {24, 16, 8, 0}) {
            std::uint32_t s =
                shift == 24 ? scaledAlpha : Mul(Channel(srcPixel, shift), c.constantAlpha);
            std::uint32_t expected =
                std::min<std::uint32_t>(255, s + Mul(Channel(c.dst, shift), 255 - scaledAlpha));
            // The 4×4 surfaces are uniform, so one interior pixel stands for the whole result.
            EXPECT_EQ(Channel(dst.pixel(2, 2), shift), expected)
                << std::hex << "src " << c.src << " over " << c.dst << " at alpha " << std::dec
                << int(c.constantAlpha) << ", channel at bit " << shift;
        }
    }
}

// The end rows must match the two colours exactly, not approximately. Comparing x = 0 with x = 4
// on each row shows the gradient varies only down the rectangle.
TEST(DrawingTest, TwoColourGradientHasExactEndColours) {
    Surface s(5, 50);
    DeviceContext dc(s);
    dc.fillVerticalGradient(Rect{0, 0, 5, 50}, Color::rgb(255, 0, 16), Color::rgb(0, 128, 240));
    EXPECT_EQ(s.pixel(0, 0), 0xFFFF0010u) << "first row is the top colour";
    EXPECT_EQ(s.pixel(4, 49), 0xFF0080F0u) << "last row is the bottom colour";
    for (int y = 1; y < 50; ++y) {
        EXPECT_LE(Channel(s.pixel(2, y), 16), Channel(s.pixel(2, y - 1), 16))
            << "red falls monotonically";
        EXPECT_EQ(s.pixel(0, y), s.pixel(4, y)) << "each row is one colour";
    }
}

// With three colours, the 40 rows split into two halves of 20. Row 19 ends the upper half and row
// 20 starts the lower half, both on rgb(200, 100, 50).
TEST(DrawingTest, ThreeColourGradientMeetsInTheMiddle) {
    Surface s(2, 40);
    DeviceContext dc(s);
    dc.fillVerticalGradient(Rect{0, 0, 2, 40}, Color::rgb(0, 0, 0), Color::rgb(200, 100, 50),
                            Color::rgb(255, 255, 255));
    EXPECT_EQ(s.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(s.pixel(0, 19), 0xFFC86432u) << "upper half ends on the middle colour";
    EXPECT_EQ(s.pixel(0, 20), 0xFFC86432u) << "lower half starts on the middle colour";
    EXPECT_EQ(s.pixel(0, 39), 0xFFFFFFFFu);
}

// The exclusion punches the hole at 8..9 but leaves clipBox() at the intersected rectangle. A hole
// does not shrink the bounding box.
TEST(DrawingTest, ClipRectanglesCutDrawingAtTheirEdges) {
    Surface s(20, 20);
    DeviceContext dc(s);
    dc.intersectClipRect(Rect{5, 5, 15, 15});
    dc.excludeClipRect(Rect{8, 8, 10, 10});
    dc.fillRect(Rect{0, 0, 20, 20}, Color::rgb(255, 255, 255));
    EXPECT_EQ(s.pixel(4, 10), 0u) << "left of the clip";
    EXPECT_EQ(s.pixel(5, 10), 0xFFFFFFFFu) << "first clipped column";
    EXPECT_EQ(s.pixel(14, 14), 0xFFFFFFFFu) << "last clipped pixel";
    EXPECT_EQ(s.pixel(15, 14), 0u);
    EXPECT_EQ(s.pixel(14, 15), 0u);
    EXPECT_EQ(s.pixel(8, 8), 0u) << "excluded hole";
    EXPECT_EQ(s.pixel(10, 9), 0xFFFFFFFFu);
    EXPECT_EQ(dc.clipBox(), (Rect{5, 5, 15, 15}));
}

TEST(DrawingTest, RoundedClipKeepsCornersOut) {
    Surface s(30, 30);
    DeviceContext dc(s);
    Region rounded = Region::roundRect(Rect{0, 0, 31, 31}, 12, 12);
    // Passing a pointer installs the region as the clip; passing nullptr removes it again, further
    // down.
    dc.setClipRegion(&rounded);
    dc.fillRect(Rect{0, 0, 30, 30}, Color::rgb(10, 20, 30));
    EXPECT_EQ(s.pixel(0, 0), 0u);
    EXPECT_EQ(s.pixel(29, 29), 0u);
    EXPECT_EQ(s.pixel(15, 0), 0xFF0A141Eu);
    dc.setClipRegion(nullptr);
    dc.fillRect(Rect{0, 0, 1, 1}, Color::rgb(1, 2, 3));
    EXPECT_EQ(s.pixel(0, 0), 0xFF010203u) << "removing the clip reaches the corner again";
}

// save() returns a token that restore() takes back. Without the restore, the 2×2 clip would keep
// the fill away from (9, 9).
TEST(DrawingTest, SaveAndRestoreBringBackTheClip) {
    Surface s(10, 10);
    DeviceContext dc(s);
    int saved = dc.save();
    dc.intersectClipRect(Rect{0, 0, 2, 2});
    dc.restore(saved);
    dc.fillRect(Rect{0, 0, 10, 10}, Color::rgb(9, 9, 9));
    EXPECT_EQ(s.pixel(9, 9), 0xFF090909u);
}

// The destination rectangle starts at (5, 5) and the source origin is (1, 1), so destination (x,
// y) reads source (x − 4, y − 4). Pixels are copied, not blended: the empty source pixel at (1, 1)
// turns the white (5, 5) into 0.
TEST(DrawingTest, BlitCopiesPixelsWithAlphaAndOffsets) {
    Surface src(4, 4);
    src.setPixel(1, 2, 0x80402010);
    Surface dst(10, 10);
    dst.clear(0xFFFFFFFF);
    DeviceContext dc(dst);
    dc.blit(Rect{5, 5, 8, 8}, src, Point{1, 1});
    EXPECT_EQ(dst.pixel(5, 6), 0x80402010u) << "source (1,2) lands at (5,6), alpha kept";
    EXPECT_EQ(dst.pixel(5, 5), 0u);
    EXPECT_EQ(dst.pixel(8, 8), 0xFFFFFFFFu) << "outside the destination untouched";
}

// Two source columns spread over eight destination columns give four each. Nearest sampling gives
// a hard switch at x = 4 with no mixed colour.
TEST(DrawingTest, StretchBlitUsesNearestPixels) {
    Surface src(2, 1);
    src.setPixel(0, 0, 0xFF0000FF);
    src.setPixel(1, 0, 0xFFFF0000);
    Surface dst(8, 2);
    DeviceContext dc(dst);
    dc.stretchBlit(Rect{0, 0, 8, 2}, src, Rect{0, 0, 2, 1});
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(dst.pixel(x, 1), x < 4 ? 0xFF0000FFu : 0xFFFF0000u) << "column " << x;
    }
}

// Source pixels equal to the key rgb(255, 0, 255) leave the destination as it was; every other
// pixel is copied.
TEST(DrawingTest, TransparentBlitSkipsTheKeyColour) {
    Surface src(2, 2);
    src.clear(0xFFFF00FF);
    src.setPixel(1, 1, 0xFF00FF00);
    Surface dst(2, 2);
    dst.clear(0xFF111111);
    DeviceContext dc(dst);
    dc.transparentBlit(Rect{0, 0, 2, 2}, src, Rect{0, 0, 2, 2}, Color::rgb(255, 0, 255));
    EXPECT_EQ(dst.pixel(0, 0), 0xFF111111u);
    EXPECT_EQ(dst.pixel(1, 1), 0xFF00FF00u);
}

// In a 3×3 bottom-up surface, index 6 is the first pixel of the last stored row, which is the
// logical top row. blit reads logical rows, so the red row stays at the top.
TEST(DrawingTest, BottomUpSurfacesAreDrawnTheRightWayUp) {
    Surface s(3, 3, RowOrder::BottomUp);
    DeviceContext dc(s);
    dc.fillRect(Rect{0, 0, 3, 1}, Color::rgb(255, 0, 0));
    const auto* memory = reinterpret_cast<const std::uint32_t*>(s.bits());
    EXPECT_EQ(memory[6], 0xFFFF0000u) << "the top row is stored last";
    EXPECT_EQ(memory[0], 0u);
    Surface dst(3, 3);
    DeviceContext out(dst);
    out.blit(Rect{0, 0, 3, 3}, s, Point{0, 0});
    EXPECT_EQ(dst.pixel(1, 0), 0xFFFF0000u) << "copying keeps top at top";
    EXPECT_EQ(dst.pixel(1, 2), 0u);
}

// The line's end point, and a rectangle's right and bottom edges, are excluded. The 2-pixel frame
// is drawn inward from the rectangle's bounds. drawRoundRect outlines with the pen and fills the
// inside with the last colour.
TEST(DrawingTest, LinesAndFramesLandOnWholePixels) {
    Surface s(20, 20);
    DeviceContext dc(s);
    dc.drawLine(Point{2, 5}, Point{10, 5}, Pen{Color::rgb(255, 0, 0), 1});
    EXPECT_EQ(s.pixel(2, 5), 0xFFFF0000u);
    EXPECT_EQ(s.pixel(9, 5), 0xFFFF0000u);
    EXPECT_EQ(s.pixel(10, 5), 0u) << "the end pixel is excluded";
    EXPECT_EQ(s.pixel(5, 4), 0u);

    dc.drawRect(Rect{0, 10, 10, 20}, Pen{Color::rgb(0, 0, 255), 2});
    EXPECT_EQ(s.pixel(0, 10), 0xFF0000FFu);
    EXPECT_EQ(s.pixel(1, 11), 0xFF0000FFu) << "2-pixel frame";
    EXPECT_EQ(s.pixel(2, 12), 0u) << "hollow inside";
    EXPECT_EQ(s.pixel(9, 19), 0xFF0000FFu) << "frame stays inside the rectangle";

    Surface r(20, 20);
    DeviceContext rdc(r);
    rdc.drawRoundRect(Rect{0, 0, 20, 20}, 8, 8, Pen{Color::rgb(0, 255, 0), 1}, Color::rgb(1, 1, 1));
    EXPECT_EQ(r.pixel(0, 0), 0u) << "rounded corner";
    EXPECT_EQ(r.pixel(10, 0), 0xFF00FF00u) << "outline";
    EXPECT_EQ(r.pixel(10, 10), 0xFF010101u) << "filled inside";
    EXPECT_EQ(r.pixel(19, 10), 0xFF00FF00u) << "right edge inside the rectangle";
}

// RGBA bytes are premultiplied on load: 200·128/255 ≈ 100, 100 becomes 50 and 50 becomes 25.
// hasAlpha() is false for the picture whose only pixel has alpha 255.
TEST(DrawingTest, PicturesFromRgbaArePremultiplied) {
    const std::uint8_t rgba[] = {200, 100, 50, 128, 10, 20, 30, 255};
    Picture p(rgba, 2, 1);
    EXPECT_TRUE(p.hasAlpha());
    EXPECT_EQ(p.surface().pixel(0, 0), 0x80643219u) << "red 200 at alpha 128 is stored as 100";
    EXPECT_EQ(p.surface().pixel(1, 0), 0xFF0A141Eu);
    const std::uint8_t opaque[] = {1, 2, 3, 255};
    EXPECT_FALSE(Picture(opaque, 1, 1).hasAlpha());
}

// A 1×1 white picture is stretched to 4×4 with fade 128. Each colour becomes Mul(255, 128) = 128
// over black. Alpha becomes 128 + Mul(255, 127) = 255.
TEST(DrawingTest, PictureDrawsScaledAndFaded) {
    const std::uint8_t white[] = {255, 255, 255, 255};
    Picture p(white, 1, 1);
    Surface dst(4, 4);
    dst.clear(0xFF000000);
    DeviceContext dc(dst);
    p.draw(dc, Rect{0, 0, 4, 4}, 128);
    EXPECT_EQ(dst.pixel(3, 3), 0xFF808080u) << "fade 128 blends white half over black";
}

// Only the alpha byte of the translucent pixel is compared after the round trip. A missing file
// yields an empty surface rather than an error.
TEST(DrawingTest, PngRoundTripKeepsPixels) {
    Surface s(3, 2);
    s.setPixel(0, 0, 0xFF112233);
    s.setPixel(2, 1, 0x80402010);
    std::string path = ::testing::TempDir() + "/round.png";
    ASSERT_TRUE(s.savePng(path));
    Surface back = Surface::loadPng(path);
    ASSERT_EQ(back.size(), s.size());
    EXPECT_EQ(back.pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(back.pixel(2, 1) >> 24, 0x80u);
    EXPECT_TRUE(Surface::loadPng(::testing::TempDir() + "/no-such.png").isEmpty());
}

}  // namespace
