// Text through pango: alignment inside the rectangle, clipping, the end
// ellipsis, word breaking, measuring, prefixes and the CJK fallback.

#include <gtest/gtest.h>

#include "platform/ui/DeviceContext.h"

namespace {

using namespace platform::ui;

// The smallest rectangle holding every pixel that text touched.
Rect Ink(const Surface& s) {
    // Starts inverted (left and top at the far edges, right and bottom at 0) so the first inked
    // pixel sets all four; with no ink it stays empty and an empty Rect is returned.
    Rect ink{s.width(), s.height(), 0, 0};
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            // A pixel counts as ink when the top byte of its 32-bit value, the alpha, is non-zero.
            if ((s.pixel(x, y) >> 24) != 0) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
    }
    return ink.isEmpty() ? Rect{} : ink;
}

// Draws the text in black on a fresh surface, 300 by 120 unless told otherwise, and hands the
// surface back for pixel checks.
Surface Render(std::wstring_view text, Rect rect, unsigned flags, const Font& font,
               Size size = {300, 120}) {
    Surface s(size.width, size.height);
    DeviceContext dc(s);
    dc.drawText(text, rect, flags, font, Color::rgb(0, 0, 0));
    return s;
}

// Exact comparison: surfaces of different sizes never match, and one differing pixel is enough to
// fail.
bool SamePixels(const Surface& a, const Surface& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

// A function-local static, so the font is built once and shared by every test in the file.
const Font& UiFont() {
    static const Font font(FontAttributes{L"微软雅黑", 14});
    return font;
}

struct AlignCase {
    unsigned flags;
    const char* what;
};

TEST(TextTest, SingleLineTextSitsInsideItsRectangleByAlignment) {
    const Rect rect{20, 10, 280, 60};
    const AlignCase kCases[] = {
        {kTextLeft | kTextVCenter, "left"},
        {kTextCenter | kTextVCenter, "centre"},
        {kTextRight | kTextVCenter, "right"},
    };
    for (const auto& c : kCases) {
        // kTextSingleLine is added to every case, and vertical centring is checked for all three
        // alignments.
        Rect ink = Ink(Render(L"Install 安装", rect, c.flags | kTextSingleLine, UiFont()));
        ASSERT_FALSE(ink.isEmpty()) << c.what;
        EXPECT_GE(ink.left, rect.left) << c.what;
        EXPECT_LE(ink.right, rect.right) << c.what;
        int middle = (ink.top + ink.bottom) / 2;
        // The rectangle's middle is row 35; the ink's middle may be up to 3 pixels off.
        EXPECT_NEAR(middle, (rect.top + rect.bottom) / 2, 3) << c.what << ": vertically centred";
        if ((c.flags & kTextCenter) != 0) {
            EXPECT_NEAR((ink.left + ink.right) / 2, (rect.left + rect.right) / 2, 3) << c.what;
        } else if ((c.flags & kTextRight) != 0) {
            EXPECT_GE(ink.right, rect.right - 3) << c.what;
        } else {
            EXPECT_LE(ink.left, rect.left + 3) << c.what;
        }
    }
}

TEST(TextTest, TopAndBottomPlaceASingleLine) {
    const Rect rect{0, 0, 300, 100};
    Rect top = Ink(Render(L"Quibex", rect, kTextSingleLine | kTextTop, UiFont()));
    Rect bottom = Ink(Render(L"Quibex", rect, kTextSingleLine | kTextBottom, UiFont()));
    // In a 100-pixel-high rectangle, top-aligned ink must end above row 30 and bottom-aligned ink
    // must start below row 70.
    EXPECT_LT(top.bottom, 30);
    EXPECT_GT(bottom.top, 70);
}

TEST(TextTest, TextLongerThanItsRectangleIsClipped) {
    const Rect rect{10, 10, 60, 40};
    Rect ink =
        Ink(Render(L"a very long line of text that cannot fit", rect, kTextSingleLine, UiFont()));
    EXPECT_GE(ink.left, rect.left);
    EXPECT_LE(ink.right, rect.right);
    // The same text with kTextNoClip must run past the right edge at 60, which shows the first
    // check passed because of clipping and not because the text was short.
    Rect unclipped = Ink(Render(L"a very long line of text that cannot fit", rect,
                                kTextSingleLine | kTextNoClip, UiFont()));
    EXPECT_GT(unclipped.right, rect.right) << "without clipping the text runs on";
}

TEST(TextTest, EndEllipsisReplacesTheCutTail) {
    const std::wstring text = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const Rect rect{0, 0, 120, 30};
    Surface cut = Render(text, rect, kTextSingleLine | kTextEndEllipsis | kTextNoPrefix, UiFont());
    Rect ink = Ink(cut);
    EXPECT_LE(ink.right, rect.right);
    bool matched = false;
    // Each try draws a longer prefix plus U+2026 without the ellipsis flag; the loop stops at the
    // first drawing identical to the ellipsised one.
    for (size_t keep = 1; keep < text.size() && !matched; ++keep) {
        std::wstring shortened = text.substr(0, keep) + L"\u2026";
        matched =
            SamePixels(cut, Render(shortened, rect, kTextSingleLine | kTextNoPrefix, UiFont()));
    }
    EXPECT_TRUE(matched) << "the drawing is a prefix of the text followed by an ellipsis";
    // "ABC" fits in 120 pixels, so the ellipsis flag must leave its drawing unchanged.
    Surface fits = Render(L"ABC", rect, kTextSingleLine | kTextEndEllipsis, UiFont());
    EXPECT_TRUE(SamePixels(fits, Render(L"ABC", rect, kTextSingleLine, UiFont())))
        << "text that fits is not cut";
}

TEST(TextTest, WordBreakWrapsIntoSeveralLinesWithinTheWidth) {
    const std::wstring text =
        L"安装程序检测到Quibex正在运行，请退出程序后再安装 and try again later";
    const Rect rect{10, 0, 170, 120};
    Rect measured = rect;
    Surface s(300, 120);
    DeviceContext dc(s);
    // With kTextCalcRect nothing is drawn: measured is updated to the wrapped text's extent and
    // the height is returned.
    int height =
        dc.drawText(text, measured, kTextWordBreak | kTextCalcRect, UiFont(), Color::rgb(0, 0, 0));
    const int lineHeight = UiFont().metrics().height;
    // A 160-pixel width forces at least three lines, with 3 pixels of slack.
    EXPECT_GE(height, 3 * lineHeight - 3) << "the text needs at least three lines";
    EXPECT_LE(measured.width(), rect.width());
    Rect drawn = rect;
    dc.drawText(text, drawn, kTextWordBreak, UiFont(), Color::rgb(0, 0, 0));
    Rect ink = Ink(s);
    EXPECT_GE(ink.left, rect.left);
    EXPECT_LE(ink.right, rect.right);
    EXPECT_GT(ink.height(), 2 * lineHeight) << "several lines were drawn";
    // The same text with kTextSingleLine must stay under one line height plus 2, even though it
    // overflows the width.
    Rect single = Ink(Render(text, rect, kTextSingleLine, UiFont()));
    EXPECT_LT(single.height(), lineHeight + 2) << "a single line stays one line";
}

TEST(TextTest, MeasuredWidthEqualsWhatMeasureOnlyReports) {
    const wchar_t* const kTexts[] = {L"Quibex", L"立即安装", L"自定义安装 Custom", L" ", L"W"};
    for (const wchar_t* text : kTexts) {
        Surface s(10, 10);
        DeviceContext dc(s);
        dc.selectFont(UiFont());
        // A zero-size rectangle at (5, 7): measuring keeps left and top, and moves right and
        // bottom to fit the text.
        Rect calc{5, 7, 5, 7};
        // No font or colour is passed here, so the call relies on the font chosen by selectFont.
        int height = dc.drawText(text, calc, kTextSingleLine | kTextCalcRect | kTextNoPrefix);
        Size extent = dc.textExtent(text);
        // The width is streamed because the wide string cannot go into the failure message
        // directly.
        EXPECT_EQ(calc.width(), extent.width) << "text " << calc.width();
        EXPECT_EQ(calc.height(), height);
        EXPECT_EQ(calc.left, 5);
        EXPECT_EQ(calc.top, 7);
        EXPECT_EQ(UiFont().measure(text).width, extent.width);
        EXPECT_GT(extent.width, 0);
    }
    // The empty string is kept out of kTexts because every entry there must measure wider than
    // zero.
    EXPECT_EQ(UiFont().measure(L"").width, 0);
}

TEST(TextTest, DrawnTextIsAsWideAsMeasured) {
    Size extent = UiFont().measure(L"MMMM");
    Rect ink = Ink(Render(L"MMMM", Rect{0, 0, 300, 40}, kTextSingleLine, UiFont()));
    // Ink may be narrower than the advance width by up to 4 pixels for side bearings, but at most
    // 1 pixel wider.
    EXPECT_LE(ink.width(), extent.width + 1);
    EXPECT_GE(ink.width(), extent.width - 4);
}

TEST(TextTest, AmpersandMarksAShortcutUnlessNoPrefix) {
    Size withPrefix = UiFont().measure(L"File");
    Rect r{0, 0, 0, 0};
    Surface s(10, 10);
    DeviceContext dc(s);
    // Without kTextNoPrefix the '&' only marks a shortcut and takes no width, so "&File" measures
    // like "File".
    dc.drawText(L"&File", r, kTextSingleLine | kTextCalcRect, UiFont(), Color{});
    EXPECT_EQ(r.width(), withPrefix.width) << "the '&' is not shown";
    Rect plain{0, 0, 0, 0};
    dc.drawText(L"&File", plain, kTextSingleLine | kTextCalcRect | kTextNoPrefix, UiFont(),
                Color{});
    EXPECT_GT(plain.width(), withPrefix.width) << "with no-prefix the '&' is a character";
}

TEST(TextTest, WindowsChineseFaceFallsBackToAnInstalledCjkFace) {
    Font yahei(FontAttributes{L"微软雅黑", 16});
    Font installed(FontAttributes{L"WenQuanYi Micro Hei", 16});
    const Rect rect{0, 0, 300, 40};
    Surface a = Render(L"温馨提示 Quibex", rect, kTextSingleLine, yahei);
    EXPECT_FALSE(Ink(a).isEmpty());
    // The two fonts name different families but must draw identical pixels, which shows the first
    // family resolves to the installed face.
    EXPECT_TRUE(SamePixels(a, Render(L"温馨提示 Quibex", rect, kTextSingleLine, installed)))
        << "\"微软雅黑\" draws with WenQuanYi Micro Hei";
}

TEST(TextTest, FontStylesChangeTheDrawing) {
    FontAttributes attributes{L"微软雅黑", 14};
    Font regular(attributes);
    // The same attributes are reused, so bold is reset before underline is set, leaving the
    // underlined font different from regular only by its underline.
    attributes.bold = true;
    Font bold(attributes);
    attributes.bold = false;
    attributes.underline = true;
    Font underlined(attributes);
    const Rect rect{0, 0, 300, 40};
    Surface r = Render(L"Quibex", rect, kTextSingleLine | kTextTop, regular);
    EXPECT_FALSE(SamePixels(r, Render(L"Quibex", rect, kTextSingleLine | kTextTop, bold)));
    // The underlined drawing must reach at least as low as the regular one, since GT against
    // bottom - 1 means bottom or below.
    EXPECT_GT(Ink(Render(L"Quibex", rect, kTextSingleLine | kTextTop, underlined)).bottom,
              Ink(r).bottom - 1);
    TextMetrics m = regular.metrics();
    EXPECT_GE(m.height, 14);
    // Height must be at least the 14-point size and equal ascent plus descent.
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GT(m.averageCharWidth, 0);
}

}  // namespace
