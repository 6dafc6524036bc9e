// The display scale's sources, in the order the desktop gives them.
#include <gtest/gtest.h>

#include <optional>

#include "platform/ui/DisplayScale.h"

namespace platform::ui {
namespace {

// One row per combination of the four sources. A null pointer means that variable is unset, and
// `std::nullopt` means no Xft.dpi is known. `why` is printed beside a failing row so the row can
// be found.
struct ScaleCase {
    const char* quibexScale;
    const char* gdkScale;
    const char* gdkDpiScale;
    std::optional<double> xftDpi;
    double expected;
    const char* why;
};

// The rows trace the order QUIBEX_SCALE, then GDK_SCALE times GDK_DPI_SCALE, then Xft.dpi divided
// by 96, then 1. A source outside 1 to 3 falls through to the next one. For example, GDK_SCALE 2
// with GDK_DPI_SCALE 0.75 gives 1.5. GDK 2 × 2 = 4 is too large, so Xft.dpi 96 / 96 = 1 is used
// instead.
const ScaleCase kCases[] = {
    {nullptr, nullptr, nullptr, std::nullopt, 1.0, "nothing said: 1"},
    {"2", "3", nullptr, 144.0, 2.0, "QUIBEX_SCALE first"},
    {"1", "2", nullptr, 192.0, 1.0, "QUIBEX_SCALE 1 is a choice too"},
    {"1.25", nullptr, nullptr, std::nullopt, 1.25, "any value from 1 to 3"},
    {"3", nullptr, nullptr, std::nullopt, 3.0, "3 is the largest"},
    {"4", "2", nullptr, std::nullopt, 2.0, "QUIBEX_SCALE above 3 is passed over"},
    {"0.5", nullptr, nullptr, 144.0, 1.5, "QUIBEX_SCALE below 1 is passed over"},
    {"big", nullptr, nullptr, std::nullopt, 1.0, "not a number"},
    {"2x", nullptr, nullptr, std::nullopt, 1.0, "not only a number"},
    {"", "2", nullptr, std::nullopt, 2.0, "an empty QUIBEX_SCALE says nothing"},
    {nullptr, "2", "0.75", 96.0, 1.5, "GDK_SCALE times GDK_DPI_SCALE"},
    {nullptr, "2", nullptr, 96.0, 2.0, "GDK_SCALE alone"},
    {nullptr, nullptr, "1.5", 192.0, 1.5, "GDK_DPI_SCALE alone"},
    {nullptr, "2", "2", 96.0, 1.0, "a product above 3 is refused, and Xft.dpi 96 is 1"},
    {nullptr, nullptr, nullptr, 144.0, 1.5, "Xft.dpi / 96"},
    {nullptr, nullptr, nullptr, 192.0, 2.0, "Xft.dpi 192"},
    {nullptr, nullptr, nullptr, 72.0, 1.0, "a resolution below 96 draws at 1"},
    {nullptr, nullptr, nullptr, 480.0, 1.0, "a resolution above 288 draws at 1"},
};

// EXPECT rather than ASSERT lets every failing row report in one run, not just the first.
TEST(DisplayScale, SourcesCountInTheirOrder) {
    for (const ScaleCase& c : kCases) {
        EXPECT_DOUBLE_EQ(ChooseDisplayScale(c.quibexScale, c.gdkScale, c.gdkDpiScale, c.xftDpi),
                         c.expected)
            << c.why;
    }
}

// Parsing trims surrounding spaces and refuses NaN, empty text and anything outside 1 to 3.
// SetDisplayScale keeps the same range and changes the value that DisplayScale() later reports.
TEST(DisplayScale, AToolsScaleMustLieIn1To3) {
    EXPECT_EQ(ParseDisplayScale("1.5"), 1.5);
    EXPECT_EQ(ParseDisplayScale(" 2 "), 2.0);
    EXPECT_EQ(ParseDisplayScale("0.9"), std::nullopt);
    EXPECT_EQ(ParseDisplayScale("3.5"), std::nullopt);
    EXPECT_EQ(ParseDisplayScale("nan"), std::nullopt);
    EXPECT_EQ(ParseDisplayScale(""), std::nullopt);
    EXPECT_FALSE(SetDisplayScale(0.5));
    EXPECT_TRUE(SetDisplayScale(2.0));
    EXPECT_EQ(DisplayScale(), 2.0);
    // Puts the shared scale back to 1 so the value set at 2 does not stay in place after this
    // test.
    EXPECT_TRUE(SetDisplayScale(1.0));
}

}  // namespace
}  // namespace platform::ui
