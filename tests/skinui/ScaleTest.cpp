// Skins drawn at a display scale: markup lengths become device pixels with
// each edge rounded once, fonts grow with the scale, and each picture is
// taken from the smallest rendering made for at least the scale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SkinFixture.h"
#include "platform/Text.h"
#include "platform/ui/DisplayScale.h"
#include "skinui/LogicalPixels.h"

namespace quibex::test {
namespace {

using platform::ui::Rect;

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kBlack = 0xFF000000;

class SkinAtScale : public SkinFixture {
protected:
    void TearDown() override {
        ASSERT_TRUE(platform::ui::SetDisplayScale(1.0));
        SkinFixture::TearDown();
    }
    // A window made at `scale` (a process keeps one scale; its pictures are
    // kept per window).
    void At(double scale) {
        ASSERT_TRUE(platform::ui::SetDisplayScale(scale)) << scale;
        manager = std::make_unique<SkinUI::CWindowUIManager>();
    }
};

struct RenderingCase {
    double scale;
    std::uint32_t colour;  // which rendering was drawn
    const char* why;
};

TEST_F(SkinAtScale, PicksTheSmallestRenderingOfAtLeastTheScale) {
    // 1x red, 1.5x green, 2x blue; each filling the 8×8 logical window.
    UseFolder({{"res/pic.png", MakeSolidPng(8, 8, kRed)},
               {"res/pic@1.5x.png", MakeSolidPng(12, 12, kGreen)},
               {"res/pic@2x.png", MakeSolidPng(16, 16, kBlue)}});
    const RenderingCase cases[] = {
        {1.0, kRed, "1x at 1x"},       {1.25, kGreen, "1.5x drawn smaller at 1.25"},
        {1.5, kGreen, "1.5x at 1.5x"}, {1.75, kBlue, "2x drawn smaller at 1.75"},
        {2.0, kBlue, "2x at 2x"},      {3.0, kBlue, "nothing larger than 2x: 2x drawn larger"},
    };
    for (const RenderingCase& c : cases) {
        At(c.scale);
        const auto drawn =
            Render(L"<Window size=\"8,8\"><VBox bkimage=\"res\\pic.png\" /></Window>");
        const int side = static_cast<int>(std::lround(8 * c.scale));
        ASSERT_EQ(drawn.size(), (platform::ui::Size{side, side})) << c.why;
        EXPECT_EQ(drawn.pixel(0, 0), c.colour) << c.why;
        EXPECT_EQ(drawn.pixel(side - 1, side - 1), c.colour) << c.why;
    }
}

TEST_F(SkinAtScale, ASkinWithOnly1xPicturesIsDrawnAtAnyScale) {
    UseArchive({{"res/pic.png", MakeSolidPng(8, 8, kRed)}});
    for (const double scale : {1.0, 1.5, 2.0}) {
        At(scale);
        const auto drawn =
            Render(L"<Window size=\"8,8\"><VBox bkimage=\"res/pic.png\" /></Window>");
        const int side = static_cast<int>(std::lround(8 * scale));
        ASSERT_EQ(drawn.size(), (platform::ui::Size{side, side})) << scale;
        EXPECT_EQ(drawn.pixel(side / 2, side / 2), kRed) << scale;
        EXPECT_EQ(drawn.pixel(side - 1, 0), kRed) << scale;
    }
}

TEST_F(SkinAtScale, NineGridCornersKeepTheirLogicalSize) {
    // 1x: 2-pixel red corners around blue; 2x: 4-pixel corners.
    const auto grid = [](int corner, int side) {
        return MakePng(side, side, [corner, side](int x, int y) {
            const bool edgeX = x < corner || x >= side - corner;
            const bool edgeY = y < corner || y >= side - corner;
            return edgeX && edgeY ? kRed : kBlue;
        });
    };
    UseArchive({{"res/grid.png", grid(2, 6)}, {"res/grid@2x.png", grid(4, 12)}});
    At(2.0);
    const auto drawn = Render(
        L"<Window size=\"20,20\"><VBox bkimage=\"file='res/grid.png' corner='2,2,2,2'\" "
        L"/></Window>");
    ASSERT_EQ(drawn.size(), (platform::ui::Size{40, 40}));
    EXPECT_EQ(drawn.pixel(0, 0), kRed);
    EXPECT_EQ(drawn.pixel(3, 3), kRed) << "a 2-pixel corner is 4 device pixels at 2x";
    EXPECT_EQ(drawn.pixel(4, 4), kBlue);
    EXPECT_EQ(drawn.pixel(36, 36), kRed);
    EXPECT_EQ(drawn.pixel(35, 35), kBlue);
}

TEST_F(SkinAtScale, TilesOfA1xPictureAreScaledToo) {
    UseArchive(
        {{"res/stripes.png", MakePng(2, 1, [](int x, int) { return x == 0 ? kRed : kBlue; })}});
    At(2.0);
    const auto drawn = Render(
        L"<Window size=\"7,2\"><VBox bkimage=\"file='res/stripes.png' xtiled='true'\" "
        L"/></Window>");
    ASSERT_EQ(drawn.size(), (platform::ui::Size{14, 4}));
    // Each tile is 4 device pixels: red on its first, blue on its last (the
    // columns between are filtered).
    for (int tile = 0; tile < 14; tile += 4) {
        EXPECT_EQ(drawn.pixel(tile, 3), kRed) << "tile at " << tile;
        if (tile + 3 < 14) {
            EXPECT_EQ(drawn.pixel(tile + 3, 3), kBlue) << "tile at " << tile;
        }
    }
}

struct EdgeCase {
    const wchar_t* name;
    Rect rect;  // device pixels
};

TEST_F(SkinAtScale, MarkupLengthsAreScaledEdgeByEdge) {
    UseArchive({});
    At(1.5);
    // Inset 3, child padding 3, fixed widths 10 and 11, a padded child and
    // a flexible last one that reaches the inset's edge: every edge is
    // round(1.5 × its logical place), halves away from zero.
    Render(
        L"<Window size=\"101,40\"><HBox inset=\"3,3,3,3\" childpadding=\"3\">"
        L"<Control name=\"a\" width=\"10\" />"
        L"<Control name=\"b\" width=\"11\" height=\"20\" />"
        L"<Control name=\"c\" width=\"7\" padding=\"1,2,1,0\" />"
        L"<Control name=\"d\" /></HBox></Window>");
    const EdgeCase cases[] = {
        {L"a", Rect{5, 5, 20, 56}},    // logical 3,3,13,37
        {L"b", Rect{24, 5, 41, 35}},   // logical 16,3,27,23: after a gap of 3
        {L"c", Rect{47, 8, 57, 56}},   // logical 31,5,38,37: padding 1,2
        {L"d", Rect{63, 5, 147, 56}},  // logical 42,3,98,37: the rest, up to the inset
    };
    for (const EdgeCase& c : cases) {
        const Rect r = RectOf(c.name);
        EXPECT_EQ(r, c.rect) << platform::WideToUtf8(c.name) << " at " << r.left << "," << r.top
                             << "," << r.right << "," << r.bottom;
    }
}

TEST_F(SkinAtScale, NeighboursMeetWithoutGapsAt1Point25And1Point5) {
    UseArchive({});
    for (const double scale : {1.25, 1.5}) {
        At(scale);
        Render(
            L"<Window size=\"39,13\"><HBox>"
            L"<Control name=\"a\" width=\"13\" bkcolor=\"#FFFF0000\" />"
            L"<Control name=\"b\" width=\"13\" bkcolor=\"#FF00FF00\" />"
            L"<Control name=\"c\" bkcolor=\"#FF0000FF\" /></HBox></Window>");
        EXPECT_EQ(RectOf(L"a").right, RectOf(L"b").left) << scale;
        EXPECT_EQ(RectOf(L"b").right, RectOf(L"c").left) << scale;
        // Each edge is its logical place scaled and rounded once, not a sum
        // of rounded widths.
        EXPECT_EQ(RectOf(L"a").right, static_cast<int>(std::lround(13 * scale))) << scale;
        EXPECT_EQ(RectOf(L"b").right, static_cast<int>(std::lround(26 * scale))) << scale;
        EXPECT_EQ(RectOf(L"c").right, static_cast<int>(std::lround(39 * scale))) << scale;
    }
}

TEST_F(SkinAtScale, FontsAreMadeAtTheScaledSize) {
    UseArchive({});
    At(1.5);
    Render(
        L"<Window size=\"40,20\"><Font id=\"0\" name=\"微软雅黑\" size=\"14\" />"
        L"<VBox bkcolor=\"#FF000000\"><Label name=\"l\" font=\"0\" text=\"Quibex\" "
        L"textcolor=\"#FFFFFFFF\" /></VBox></Window>");
    const SkinUI::TFontEntry& font = manager->GetFontInfo(0);
    EXPECT_EQ(font.iSize, 14) << "the entry keeps the size the skin writes";
    EXPECT_EQ(font.hFont.attributes().pixelHeight, 21);
    // The layout places the label's logical height, so its device height is
    // the estimate rounded through logical pixels.
    EXPECT_NEAR(RectOf(L"l").height(), font.tm.height + 12, 1)
        << "a label without height is its font's height and 8 logical pixels";
}

TEST_F(SkinAtScale, HugeLengthsStayHugeAtAnyScale) {
    for (const double scale : {1.5, 3.0}) {
        EXPECT_EQ(SkinUI::ScaleLength(2000000000, scale), std::numeric_limits<int>::max());
        EXPECT_EQ(SkinUI::ScaleLength(-2000000000, scale), std::numeric_limits<int>::min());
        EXPECT_EQ(SkinUI::ScaleLength(7, scale), static_cast<int>(std::lround(7 * scale)));
    }
}

TEST_F(SkinAtScale, RoundCornersCaptionAndWindowSizeAreDevicePixels) {
    UseArchive({});
    At(2.0);
    Render(
        L"<Window size=\"300,200\" caption=\"0,0,0,30\" roundcorner=\"4,4\" "
        L"sizebox=\"1,2,3,4\" mininfo=\"100,50\"><VBox /></Window>");
    const SkinUI::WindowSettings& settings = manager->GetWindowSettings();
    EXPECT_EQ(settings.initSize, (platform::ui::Size{600, 400}));
    EXPECT_EQ(settings.caption, (Rect{0, 0, 0, 60}));
    EXPECT_EQ(settings.roundCorner, (platform::ui::Size{8, 8}));
    EXPECT_EQ(settings.sizeBox, (Rect{2, 4, 6, 8}));
    EXPECT_EQ(settings.minInfo, (platform::ui::Size{200, 100}));
}

}  // namespace
}  // namespace quibex::test
