// The built-in skin drawn at the display scales the installer supports, by
// skin-render as a person runs it: every window comes out scale times its
// logical size, and at 2x it is drawn from the 2x pictures and fonts, not
// blown up from the 1x drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "ProcessRunner.h"
#include "platform/ui/Surface.h"

namespace quibex::test {
namespace {

namespace fs = std::filesystem;
using platform::ui::Size;
using platform::ui::Surface;

struct WindowCase {
    const char* markup;
    const char* page;  // "--select" value, or empty
    int width;         // logical, as the markup writes it
    int height;
};

const WindowCase kWindows[] = {
    {"MainWnd.xml", "mainTabLt=0", 600, 400},  {"MainWnd.xml", "mainTabLt=1", 600, 400},
    {"MainWnd.xml", "mainTabLt=2", 600, 400},  {"MainWnd.xml", "mainTabLt=3", 600, 400},
    {"MessageBox1Wnd.xml", "", 360, 180},      {"MessageBox2Wnd.xml", "", 360, 180},
    {"InstalledPathTipWnd.xml", "", 400, 180}, {"NetworkTipWnd.xml", "", 360, 180},
    {"ExitTipWnd.xml", "", 360, 180},
};

const double kScales[] = {1.0, 1.25, 1.5, 2.0};

// A pixel differs clearly when one channel moves by more than a fifth of its range.
constexpr int kClearDifference = 255 / 5;
// The share of such pixels, among those with detail, from which two drawings
// count as different.
constexpr double kDifferentShare = 0.05;

std::string ScaleText(double scale) {
    std::string text = std::to_string(scale);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

int Channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// The 1x drawing doubled by nearest neighbour.
std::uint32_t Nearest(const Surface& small, int x, int y) {
    return small.pixel(x / 2, y / 2);
}

// The 1x drawing doubled by bilinear filtering (pixel centres kept).
std::uint32_t Bilinear(const Surface& small, int x, int y) {
    const double sx = std::clamp((x + 0.5) / 2.0 - 0.5, 0.0, small.width() - 1.0);
    const double sy = std::clamp((y + 0.5) / 2.0 - 0.5, 0.0, small.height() - 1.0);
    const int x0 = static_cast<int>(sx);
    const int y0 = static_cast<int>(sy);
    const int x1 = std::min(x0 + 1, small.width() - 1);
    const int y1 = std::min(y0 + 1, small.height() - 1);
    const double fx = sx - x0;
    const double fy = sy - y0;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double top = Channel(small.pixel(x0, y0), shift) * (1 - fx) +
                           Channel(small.pixel(x1, y0), shift) * fx;
        const double bottom = Channel(small.pixel(x0, y1), shift) * (1 - fx) +
                              Channel(small.pixel(x1, y1), shift) * fx;
        out |= static_cast<std::uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
    }
    return out;
}

bool Differs(std::uint32_t a, std::uint32_t b, int by) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > by) {
            return true;
        }
    }
    return false;
}

// Among the pixels with detail (an edge, text, a picture: where the two
// enlargements of the 1x drawing or the 2x drawing itself are not flat), the
// share that differ clearly from the enlargement. Flat areas look the same
// at any scale and would hide the difference.
template <typename Enlarge>
double ShareClearlyDifferent(const Surface& large, const Surface& small, Enlarge enlarge) {
    constexpr int kFlat = 4;
    long long detail = 0;
    long long different = 0;
    for (int y = 0; y < large.height(); ++y) {
        for (int x = 0; x < large.width(); ++x) {
            const std::uint32_t drawn = large.pixel(x, y);
            const std::uint32_t enlarged = enlarge(small, x, y);
            if (!Differs(Nearest(small, x, y), Bilinear(small, x, y), kFlat) &&
                !Differs(drawn, enlarged, kFlat)) {
                continue;
            }
            ++detail;
            if (Differs(drawn, enlarged, kClearDifference)) {
                ++different;
            }
        }
    }
    return detail == 0 ? 0.0 : static_cast<double>(different) / static_cast<double>(detail);
}

class SkinAtScale : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(::testing::TempDir()) / (std::string("skin-scale-") + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The window drawn by skin-render at `scale`; fails the test when it cannot be.
    Surface Render(const WindowCase& window, double scale) {
        const fs::path out = folder / (std::string(window.markup) + "-" + window.page + "@" +
                                       ScaleText(scale) + ".png");
        std::vector<std::string> args = {BuiltProgram("tools/skin-render/skin-render"),
                                         "--builtin",
                                         window.markup,
                                         out.string(),
                                         "--scale",
                                         ScaleText(scale)};
        if (*window.page != '\0') {
            args.insert(args.end(), {"--select", window.page});
        }
        // The scale on the command line wins over the environment's.
        const ProcessResult result = RunProcess(args, {{"QUIBEX_SCALE", "3"}});
        EXPECT_EQ(result.exitStatus, 0) << window.markup << " at " << scale << ": " << result.err;
        return Surface::loadPng(out.string());
    }

    fs::path folder;
};

TEST_F(SkinAtScale, EveryWindowIsScaleTimesItsLogicalSize) {
    for (const WindowCase& window : kWindows) {
        for (const double scale : kScales) {
            const Surface drawn = Render(window, scale);
            const Size expected{static_cast<int>(std::lround(window.width * scale)),
                                static_cast<int>(std::lround(window.height * scale))};
            EXPECT_EQ(drawn.size(), expected)
                << window.markup << " " << window.page << " at " << scale;
        }
    }
}

TEST_F(SkinAtScale, At2xEveryWindowIsDrawnSharpNotEnlarged) {
    for (const WindowCase& window : kWindows) {
        const Surface once = Render(window, 1.0);
        const Surface twice = Render(window, 2.0);
        ASSERT_EQ(twice.width(), 2 * once.width()) << window.markup;
        ASSERT_EQ(twice.height(), 2 * once.height()) << window.markup;
        const double nearest = ShareClearlyDifferent(twice, once, Nearest);
        const double bilinear = ShareClearlyDifferent(twice, once, Bilinear);
        EXPECT_GT(nearest, kDifferentShare)
            << window.markup << " " << window.page
            << " at 2x looks like its 1x drawing doubled by nearest neighbour";
        EXPECT_GT(bilinear, kDifferentShare)
            << window.markup << " " << window.page
            << " at 2x looks like its 1x drawing doubled by bilinear filtering";
        // The measure itself: either enlargement of the 1x drawing, offered as
        // the 2x drawing, fails it.
        Surface nearestTwice(twice.width(), twice.height());
        Surface bilinearTwice(twice.width(), twice.height());
        for (int y = 0; y < twice.height(); ++y) {
            for (int x = 0; x < twice.width(); ++x) {
                nearestTwice.setPixel(x, y, Nearest(once, x, y));
                bilinearTwice.setPixel(x, y, Bilinear(once, x, y));
            }
        }
        for (const Surface* enlarged : {&nearestTwice, &bilinearTwice}) {
            EXPECT_LT(std::min(ShareClearlyDifferent(*enlarged, once, Nearest),
                               ShareClearlyDifferent(*enlarged, once, Bilinear)),
                      kDifferentShare);
        }
        std::printf("%s %s: %.1f %% of detail differs from nearest, %.1f %% from bilinear\n",
                    window.markup, window.page, 100 * nearest, 100 * bilinear);
    }
}

}  // namespace
}  // namespace quibex::test
