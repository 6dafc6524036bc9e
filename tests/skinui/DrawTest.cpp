// Pixels of rendered skins: colours, gradients, pictures with nine-grids,
// fades, holes and tiles, borders, text, and clipping by rounded parents.
#include <gtest/gtest.h>

#include <cstdlib>

#include "SkinFixture.h"
#include "platform/Text.h"
#include "skinui/DrawEngine.h"

namespace quibex::test {
namespace {

// Opaque colours in the 0xAARRGGBB layout the probes are written in.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// 6×6: 2-pixel red corners, green edges, a blue middle.
std::string GridPicture() {
    // Columns 0–1 and 4–5 are edge columns, and rows work the same way. With `corner='2,2,2,2'`,
    // each of the nine grid parts is therefore a single colour: red corners, green edges and a 2×2
    // blue middle.
    return MakePng(6, 6, [](int x, int y) {
        const bool edgeX = x < 2 || x >= 4;
        const bool edgeY = y < 2 || y >= 4;
        if (edgeX && edgeY) {
            return kRed;
        }
        return edgeX || edgeY ? kGreen : kBlue;
    });
}

// Uses the same per-channel rule as NearColour, with a default tolerance of 1 that absorbs the
// rounding of blends such as half-opacity white over black.
bool Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 1) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            return false;
        }
    }
    return true;
}

struct Probe {
    int x;
    int y;
    std::uint32_t pixel;
};

class SkinDrawing : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        // Each markup below refers to these pictures by their `res/` paths.
        UseArchive({
            {"res/grid.png", GridPicture()},
            {"res/white.png", MakeSolidPng(4, 4, kWhite)},
            {"res/stripes.png", MakePng(2, 1, [](int x, int) { return x == 0 ? kRed : kBlue; })},
            {"res/big.png", MakeSolidPng(30, 30, kGreen)},
        });
    }
    // Renders the markup, keeps the surface under `keepAs`, and checks every probe within a
    // tolerance of 1. A failure prints the pixel that was found, in hex.
    void ExpectProbes(const std::wstring& markup, const std::string& keepAs,
                      std::initializer_list<Probe> probes) {
        const platform::ui::Surface surface = Render(markup);
        Keep(surface, keepAs);
        for (const Probe& p : probes) {
            EXPECT_TRUE(Near(surface.pixel(p.x, p.y), p.pixel))
                << keepAs << " at " << p.x << "," << p.y << ": " << std::hex
                << surface.pixel(p.x, p.y) << " instead of " << p.pixel;
        }
    }
};

TEST_F(SkinDrawing, BackgroundColoursFillOrBlendPremultiplied) {
    // Four 10-pixel columns sit over a black HBox. The first is an opaque fill. Half-alpha white
    // must come out as 0xFF808080 over black. Zero alpha leaves the black showing. The `0x` form
    // must parse like `#`.
    ExpectProbes(
        L"<Window size=\"40,10\"><HBox bkcolor=\"#FF000000\">"
        L"<Control width=\"10\" bkcolor=\"#FF1675FE\" />"
        L"<Control width=\"10\" bkcolor=\"#80FFFFFF\" />"
        L"<Control width=\"10\" bkcolor=\"#00FFFFFF\" />"
        L"<Control width=\"10\" bkcolor=\"0xFFFF0000\" /></HBox></Window>",
        "colours", {{5, 5, 0xFF1675FE}, {15, 5, 0xFF808080}, {25, 5, 0xFF000000}, {35, 5, kRed}});
}

TEST_F(SkinDrawing, GradientsRunFromTheFirstRowToTheLast) {
    // At 256 rows, row 0 must be the first colour and row 255 the last, with row 128 mid-grey
    // within 1. That means the ramp spans the first row to the last and stops neither short nor
    // past the end.
    ExpectProbes(
        L"<Window size=\"10,256\"><VBox><Control bkcolor=\"#FF000000\" "
        L"bkcolor2=\"#FFFFFFFF\" height=\"256\" /></VBox></Window>",
        "gradient", {{5, 0, 0xFF000000}, {5, 255, kWhite}, {5, 128, 0xFF808080}});
    // With three colours only the two ends are probed: the first colour at row 0 and the third at
    // row 199.
    ExpectProbes(
        L"<Window size=\"10,200\"><VBox><Control bkcolor=\"#FFFF0000\" "
        L"bkcolor2=\"#FF00FF00\" bkcolor3=\"#FF0000FF\" /></VBox></Window>",
        "gradient3", {{5, 0, kRed}, {5, 199, kBlue}});
}

TEST_F(SkinDrawing, ANineGridKeepsItsCornersAndStretchesTheMiddle) {
    // In a 20×12 window, the 2-pixel corners are copied unscaled, e.g. red at (18,0) and (19,11).
    // The green edges stretch along the sides, and the blue middle fills (2,2) through (17,9).
    ExpectProbes(
        L"<Window size=\"20,12\"><VBox bkimage=\"file='res/grid.png' "
        L"corner='2,2,2,2'\" /></Window>",
        "ninegrid",
        {{0, 0, kRed},
         {1, 1, kRed},
         {18, 0, kRed},
         {19, 11, kRed},
         {0, 11, kRed},
         {2, 2, kBlue},
         {17, 9, kBlue},
         {10, 0, kGreen},
         {10, 1, kGreen},
         {0, 6, kGreen},
         {19, 6, kGreen},
         {10, 6, kBlue}});
}

TEST_F(SkinDrawing, FadeBlendsAnOpaquePictureAtThatOpacity) {
    // A white picture at `fade='128'` over black must come out mid-grey at every pixel, corners
    // included.
    ExpectProbes(
        L"<Window size=\"8,8\"><VBox bkcolor=\"#FF000000\" "
        L"bkimage=\"file='res/white.png' fade='128'\" /></Window>",
        "fade", {{0, 0, 0xFF808080}, {7, 7, 0xFF808080}});
}

TEST_F(SkinDrawing, AHoleLeavesTheMiddleUnpainted) {
    // `hole='true'` skips the middle part of the grid. Black shows at (6,6) and at (2,2), which is
    // the middle's first pixel, while the corners and edges are still drawn.
    ExpectProbes(
        L"<Window size=\"12,12\"><VBox bkcolor=\"#FF000000\" "
        L"bkimage=\"file='res/grid.png' corner='2,2,2,2' hole='true'\" /></Window>",
        "hole", {{0, 0, kRed}, {6, 0, kGreen}, {6, 6, 0xFF000000}, {2, 2, 0xFF000000}});
}

TEST_F(SkinDrawing, TilesRepeatFromTheTopLeftAndTheLastIsCut) {
    // The 2×1 picture is red then blue, so across 7 columns even x is red and odd x is blue.
    // Column 6 starts a fourth copy that is cut after one pixel. The probes at other rows show the
    // same pattern down the control's height.
    ExpectProbes(
        L"<Window size=\"7,3\"><VBox bkimage=\"file='res/stripes.png' xtiled='true'\" "
        L"/></Window>",
        "tiles", {{0, 0, kRed}, {1, 0, kBlue}, {2, 2, kRed}, {5, 1, kBlue}, {6, 0, kRed}});
}

TEST_F(SkinDrawing, DestinationAndSourcePickPartsOfPictureAndControl) {
    // `source='2,2,4,4'` takes the blue middle of the grid, and `dest='5,5,10,10'` draws it on the
    // control's pixels 5 through 9. (4,4) and (10,10) stay black, so the destination's right and
    // bottom are exclusive.
    ExpectProbes(
        L"<Window size=\"20,20\"><VBox bkcolor=\"#FF000000\" "
        L"bkimage=\"file='res/grid.png' source='2,2,4,4' dest='5,5,10,10'\" /></Window>",
        "dest", {{4, 4, 0xFF000000}, {5, 5, kBlue}, {9, 9, kBlue}, {10, 10, 0xFF000000}});
}

// Each render must finish and leave the stated pixels.
TEST_F(SkinDrawing, PictureStringsThatCannotFitDrawSafely) {
    // Tiling a middle of no width, corners larger than the destination or
    // the source, and a source outside the picture.
    const platform::ui::Surface tiled = Render(
        L"<Window size=\"10,10\"><VBox bkcolor=\"#FF000000\" bkimage=\"file='res/stripes.png' "
        L"corner='1,0,1,0' xtiled='true' ytiled='true'\" /></Window>");
    EXPECT_EQ(tiled.pixel(0, 0), kRed);
    EXPECT_EQ(tiled.pixel(9, 9), kBlue);
    EXPECT_EQ(tiled.pixel(5, 5), 0xFF000000U) << "a middle of no width draws nothing";

    // Corners of 10 on an 8×8 destination still put red at both ends of the diagonal.
    const platform::ui::Surface corners = Render(
        L"<Window size=\"8,8\"><VBox bkimage=\"file='res/grid.png' corner='10,10,10,10'\" "
        L"/></Window>");
    EXPECT_EQ(corners.pixel(0, 0), kRed);
    EXPECT_EQ(corners.pixel(7, 7), kRed);

    // A source entirely outside the 6×6 picture draws nothing over the black.
    const platform::ui::Surface outside = Render(
        L"<Window size=\"8,8\"><VBox bkcolor=\"#FF000000\" bkimage=\"file='res/grid.png' "
        L"source='50,50,60,60'\" /></Window>");
    EXPECT_EQ(outside.pixel(4, 4), 0xFF000000U);

    // The quoted file name is never closed, and the result is that no picture is drawn.
    const platform::ui::Surface unterminated = Render(
        L"<Window size=\"8,8\"><VBox bkcolor=\"#FF000000\" bkimage=\"file='res/grid.png\" "
        L"/></Window>");
    EXPECT_EQ(unterminated.pixel(4, 4), 0xFF000000U);
}

TEST_F(SkinDrawing, ARoundedParentClipsItsChildren) {
    // The inner box has `borderround` 20,20 and fills all 40×40, and its green child must be
    // clipped to the rounded shape. The window corners stay black, while the middles of the edges
    // and the centre are green.
    ExpectProbes(
        L"<Window size=\"40,40\"><VBox bkcolor=\"#FF000000\"><VBox "
        L"borderround=\"20,20\" bkcolor=\"#FFFF0000\"><Control bkcolor=\"#FF00FF00\" "
        L"/></VBox></VBox></Window>",
        "roundclip",
        {{0, 0, 0xFF000000},
         {39, 39, 0xFF000000},
         {20, 20, kGreen},
         {20, 0, kGreen},
         {0, 20, kGreen}});
}

TEST_F(SkinDrawing, BordersAreDrawnInsideTheControl) {
    // A 2-pixel border is drawn inside the 20×20 control: red at (0,0), (1,1) and (19,19), and
    // white from (2,2) inward.
    ExpectProbes(
        L"<Window size=\"20,20\"><VBox bkcolor=\"#FFFFFFFF\"><Control "
        L"bordersize=\"2\" bordercolor=\"#FFFF0000\" /></VBox></Window>",
        "border", {{0, 0, kRed}, {1, 1, kRed}, {19, 19, kRed}, {2, 2, kWhite}});
    // With four values, only the fourth one is nonzero, and it draws rows 17 through 19 at the
    // bottom. Row 16 stays white.
    ExpectProbes(
        L"<Window size=\"20,20\"><VBox bkcolor=\"#FFFFFFFF\"><Control "
        L"bordersize=\"0,0,0,3\" bordercolor=\"#FF0000FF\" /></VBox></Window>",
        "bottomborder", {{10, 16, kWhite}, {10, 17, kBlue}, {10, 19, kBlue}});
}

// Columns and rows that hold text-coloured ink.
platform::ui::Rect InkBounds(const platform::ui::Surface& s, std::uint32_t background) {
    // Unlike InkOf, a pixel counts as ink only when some channel differs from the background by
    // more than 40, so a faint anti-aliased fringe is ignored. If nothing qualifies, the bounds
    // stay inverted.
    platform::ui::Rect ink{s.width(), s.height(), 0, 0};
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            if (!Near(s.pixel(x, y), background, 40)) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
    }
    return ink;
}

// In a 200-pixel-wide band, the ink must stay within the left half for "left", within 50–150 for
// "center", and within the right half for "right". Vertically it must stay between rows 5 and 38
// of the 40-pixel band.
TEST_F(SkinDrawing, LabelsPlaceTheirTextByAlignment) {
    const struct {
        const wchar_t* align;
        int minLeft;
        int maxRight;
    } kCases[] = {{L"left", 0, 100}, {L"center", 50, 150}, {L"right", 100, 200}};
    for (const auto& c : kCases) {
        // Each alignment renders with a new manager.
        manager = std::make_unique<SkinUI::CWindowUIManager>();
        const platform::ui::Surface s =
            Render(std::wstring(L"<Window size=\"200,40\"><VBox bkcolor=\"#FFFFFFFF\"><Label "
                                L"text=\"Quibex\" textcolor=\"#FF000000\" align=\"") +
                   c.align + L"\" height=\"40\" /></VBox></Window>");
        Keep(s, std::string("label_") + platform::WideToMultiByte(c.align, 65001));
        const platform::ui::Rect ink = InkBounds(s, kWhite);
        EXPECT_FALSE(ink.isEmpty()) << "the text is drawn";
        EXPECT_GE(ink.left, c.minLeft);
        EXPECT_LE(ink.right, c.maxRight);
        EXPECT_GT(ink.top, 5) << "vertically inside the band";
        EXPECT_LT(ink.bottom, 38);
    }
}

TEST_F(SkinDrawing, LanguageTokensAreReplacedWhenDrawn) {
    // Registers text for id 3. Only that id is replaced. The unregistered `%{4}`, the non-numeric
    // `%{x}` and the unclosed `%{` are left exactly as written.
    SkinUI::CWindowUIManager::AddMultiLanguageString(3, L"安装");
    EXPECT_EQ(SkinUI::CDrawEngine::ReplaceLanguageTokens(L"%{3} now %{4} %{x} %{"),
              L"安装 now %{4} %{x} %{");
    const platform::ui::Surface s = Render(
        L"<Window size=\"120,30\"><VBox bkcolor=\"#FFFFFFFF\"><Label text=\"%{3}\" "
        L"textcolor=\"#FF000000\" /></VBox></Window>");
    Keep(s, "language_token");
    const platform::ui::Rect ink = InkBounds(s, kWhite);
    EXPECT_FALSE(ink.isEmpty());
    // A narrow ink width shows that the registered text was drawn rather than the raw token.
    EXPECT_LT(ink.width(), 50) << "two characters, not the five of the token";
}

}  // namespace
}  // namespace quibex::test
