// The shadow's pixel arithmetic without a window: the kernel of the
// installer's skins, the rim around a rounded window, the clear area behind
// it, and sizes and offsets that would reach outside the picture.

#include <gtest/gtest.h>

#include <cstdint>

#include "shadow/ShadowPixels.h"

namespace {

using namespace SkinUI::shadow;
using platform::ui::Rect;
using platform::ui::Region;
using platform::ui::Size;
using platform::ui::Surface;

// The skins' look: "shadowsize" 6, "shadowsharpness" 10, "shadowdarkness"
// 20, "shadowposition" 1,1 and "shadowcolor" "#26003B76".
constexpr ShadowLook kSkinLook{6, 10, 20, 1, 1, 0x26003B76};

std::uint32_t Alpha(std::uint32_t pixel) {
    return pixel >> 24;
}

Region RoundWindow(Size size, int corner) {
    return Region::roundRect(Rect{0, 0, size.width + 1, size.height + 1}, corner, corner);
}

TEST(ShadowKernelTest, SkinLookIsDarkestAtTheCentreAndFadesToOneAtItsEdge) {
    ASSERT_EQ(KernelRadius(kSkinLook), 10);
    const std::vector<std::uint32_t> kernel = MakeKernel(kSkinLook);
    ASSERT_EQ(kernel.size(), 21u * 21u);
    auto at = [&](int dx, int dy) {
        return kernel[static_cast<std::size_t>((dy + 10) * 21 + dx + 10)];
    };
    // Red 0x76, green 0x3B, blue 0 premultiplied by 20: 0x76*20/255 = 9, 0x3B*20/255 = 4.
    EXPECT_EQ(at(0, 0), 0x14090400u);
    EXPECT_EQ(Alpha(at(10, 0)), 1u) << "truncate(20 * (1 - 10/11))";
    EXPECT_EQ(Alpha(at(0, -10)), 1u);
    EXPECT_EQ(at(10, 10), 0u) << "beyond the radius";
    EXPECT_EQ(Alpha(at(3, 4)), 10u) << "truncate(20 * (1 - 5/11))";
}

TEST(ShadowKernelTest, ACentreWiderThanTheSharpnessKeepsFullDarkness) {
    const ShadowLook look{8, 2, 200, 0, 0, 0x000000FF};
    const std::vector<std::uint32_t> kernel = MakeKernel(look);
    const int side = 2 * 8 + 1;
    auto alphaAt = [&](int dx, int dy) {
        return Alpha(kernel[static_cast<std::size_t>((dy + 8) * side + dx + 8)]);
    };
    EXPECT_EQ(alphaAt(0, 0), 200u);
    EXPECT_EQ(alphaAt(5, 0), 200u) << "inside the centre radius 6";
    EXPECT_EQ(alphaAt(7, 0), static_cast<std::uint32_t>((1.0 - 1.0 / 3) * 200));
    EXPECT_EQ(ShadowPixel(0x000000FF, 200), 0xC8C80000u) << "the low byte is red";
}

TEST(ShadowPixelsTest, TheAreaBehindTheWindowStaysClearAndOnlyTheRimShows) {
    const Size window{120, 80};
    const Region region = RoundWindow(window, 4);
    const Surface shadow = ComputeShadow(region, window, kSkinLook);
    ASSERT_EQ(shadow.size(), (Size{132, 92}));
    EXPECT_EQ(shadow.rowOrder(), platform::ui::RowOrder::BottomUp);
    // The shadow window sits at window + offset - size: a window pixel (x, y)
    // lies over shadow pixel (x + 5, y + 5).
    int covered = 0;
    for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width; ++x) {
            if (region.contains({x, y})) {
                ++covered;
                ASSERT_EQ(shadow.pixel(x + 5, y + 5), 0u)
                    << "behind the window at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(covered, 9000);
    std::uint32_t darkest = 0;
    for (int y = 0; y < shadow.height(); ++y) {
        for (int x = 0; x < shadow.width(); ++x) {
            darkest = std::max(darkest, Alpha(shadow.pixel(x, y)));
        }
    }
    EXPECT_LE(darkest, 20u) << "nothing darker than the darkness";
    // Four erosions put the blurred edge 4 pixels inside the window's right
    // edge, so right of the window the alpha falls from distance 4 to 10.
    const int middleRow = 5 + window.height / 2;
    for (int k = 0; k <= 6; ++k) {
        const auto expected = static_cast<std::uint32_t>((1.0 - (4.0 + k) / 11) * 20);
        EXPECT_EQ(Alpha(shadow.pixel(5 + window.width + k, middleRow)), expected) << "column " << k;
    }
    EXPECT_EQ(Alpha(shadow.pixel(5 + window.width + 7, middleRow)), 0u);
    EXPECT_GT(Alpha(shadow.pixel(5 + window.width / 2, 5 + window.height)), 0u) << "below";
    EXPECT_GT(Alpha(shadow.pixel(4, middleRow)), 0u) << "left";
    EXPECT_EQ(shadow.pixel(0, 0), 0u) << "the far corner fades out";
}

TEST(ShadowPixelsTest, AWindowWithoutARegionCastsNoShadow) {
    const Surface shadow = ComputeShadow(Region(), Size{50, 40}, kSkinLook);
    ASSERT_EQ(shadow.size(), (Size{62, 52}));
    for (int y = 0; y < shadow.height(); ++y) {
        for (int x = 0; x < shadow.width(); ++x) {
            ASSERT_EQ(shadow.pixel(x, y), 0u);
        }
    }
}

TEST(ShadowPixelsTest, RoundCornersFollowTheRegion) {
    const Size window{60, 40};
    const Surface square = ComputeShadow(RoundWindow(window, 0), window, kSkinLook);
    const Surface round = ComputeShadow(RoundWindow(window, 20), window, kSkinLook);
    // Diagonally off the window's top-left corner a square window's shadow
    // is darker than a rounded one's, which curves away from that point.
    EXPECT_GT(Alpha(square.pixel(4, 4)), Alpha(round.pixel(4, 4)));
    EXPECT_EQ(Alpha(square.pixel(5 + 30, 4)), Alpha(round.pixel(5 + 30, 4)))
        << "straight edges agree";
}

// Sizes, offsets and windows whose shadow would reach outside the picture:
// every write stays inside (the sanitizer build checks), and what lies
// behind the window is still clear.
struct ExtremeCase {
    const char* what;
    Size window;
    ShadowLook look;
    Size expected;
};
const ExtremeCase kExtremeCases[] = {
    {"negative size", {80, 60}, {-6, 10, 150, 5, 5, 0}, {68, 48}},
    {"most negative size", {80, 60}, {-20, 20, 255, -20, 20, 0}, {40, 20}},
    {"offsets beyond the size", {80, 60}, {2, 3, 150, 20, -20, 0}, {84, 64}},
    {"offsets beyond a negative size", {80, 60}, {-3, 0, 150, -20, -20, 0}, {74, 54}},
    {"tiny window, big shadow", {1, 1}, {20, 20, 255, 20, 20, 0}, {41, 41}},
    {"tiny window, sharp shadow", {3, 2}, {0, 20, 255, 0, 0, 0}, {3, 2}},
    {"window smaller than a shrinking shadow", {10, 10}, {-6, 5, 150, 0, 0, 0}, {0, 0}},
    {"window of one row", {200, 1}, {6, 10, 20, 1, 1, 0}, {212, 13}},
};

TEST(ShadowPixelsTest, ExtremeSizesAndOffsetsStayInsideThePicture) {
    for (const ExtremeCase& c : kExtremeCases) {
        SCOPED_TRACE(c.what);
        const Region region = RoundWindow(c.window, 0);
        const Surface shadow = ComputeShadow(region, c.window, c.look);
        ASSERT_EQ(shadow.size(), c.expected);
        const int shiftX = c.look.size - c.look.xOffset;
        const int shiftY = c.look.size - c.look.yOffset;
        for (int y = 0; y < c.window.height; ++y) {
            for (int x = 0; x < c.window.width; ++x) {
                EXPECT_EQ(shadow.pixel(x + shiftX, y + shiftY), 0u);
            }
        }
    }
}

}  // namespace
