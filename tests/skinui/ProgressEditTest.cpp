// Pixels of progress bars (the filled part for any range, without overflow),
// edits painting their own text, and frame-sequence controls showing frames.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ControlPixels.h"
#include "SkinFixture.h"
#include "skinui/EditUI.h"
#include "skinui/ProgressUI.h"
#include "skinui/SequenceButtonUI.h"
#include "skinui/SequenceLabelUI.h"

namespace quibex::test {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kGray = 0xFF808080;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;

class ControlPaint : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        UseArchive({
            {"res/track.png", MakeSolidPng(4, 4, kRed)},
            {"res/fill.png", MakeSolidPng(4, 4, kGreen)},
            {"res/hot.png", MakeSolidPng(4, 4, kBlue)},
            {"res/disabled.png", MakeSolidPng(4, 4, kGray)},
            {"res/anim/000.png", MakeSolidPng(4, 4, kRed)},
            {"res/anim/001.png", MakeSolidPng(4, 4, kGreen)},
            {"res/anim/002.png", MakeSolidPng(4, 4, kBlue)},
        });
    }
    platform::ui::Surface Repaint(platform::ui::Size size) {
        platform::ui::Surface surface(size.width, size.height);
        platform::ui::DeviceContext dc(surface);
        const platform::ui::Rect client{0, 0, size.width, size.height};
        manager->Paint(dc, client, client);
        return surface;
    }
    // Columns (or rows) of the bar's middle line in the fill colour.
    static int Filled(const platform::ui::Surface& s, bool horizontal) {
        int count = 0;
        const int length = horizontal ? s.width() : s.height();
        for (int i = 0; i < length; ++i) {
            const std::uint32_t p =
                horizontal ? s.pixel(i, s.height() / 2) : s.pixel(s.width() / 2, i);
            count += p == kGreen ? 1 : 0;
        }
        return count;
    }
};

TEST_F(ControlPaint, ProgressBarsFillInProportionWithoutOverflow) {
    const struct {
        const char* what;
        int min;
        int max;
        int value;
        int length;
        bool horizontal;
        int filled;
    } kCases[] = {
        {"half of 520", 0, 100, 50, 520, true, 260},
        {"empty", 0, 100, 0, 520, true, 0},
        {"full", 0, 100, 100, 520, true, 520},
        {"above the maximum is full", 0, 100, 400, 520, true, 520},
        {"below the minimum is empty", 10, 20, -5, 100, true, 0},
        {"whole int range, middle", INT_MIN, INT_MAX, 0, 520, true, 260},
        {"large values", 0, 2000000000, 1500000000, 400, true, 300},
        {"a third rounds down", 0, 3, 1, 100, true, 33},
        {"maximum below minimum is repaired", 50, 10, 50, 100, true, 0},
        {"vertical quarter from the bottom", 0, 100, 25, 200, false, 50},
    };
    for (const auto& c : kCases) {
        manager = std::make_unique<SkinUI::CWindowUIManager>();
        const std::wstring size =
            c.horizontal ? std::to_wstring(c.length) + L",10" : L"10," + std::to_wstring(c.length);
        const platform::ui::Surface s = Render(
            L"<Window size=\"" + size + L"\"><Progress name=\"p\" hor=\"" +
            (c.horizontal ? L"true" : L"false") + L"\" min=\"" + std::to_wstring(c.min) +
            L"\" max=\"" + std::to_wstring(c.max) + L"\" value=\"" + std::to_wstring(c.value) +
            L"\" bkimage=\"res/track.png\" foreimage=\"res/fill.png\" /></Window>");
        EXPECT_EQ(Filled(s, c.horizontal), c.filled) << c.what;
        if (c.filled == 0) {
            EXPECT_EQ(s.pixel(0, 0), kRed) << c.what << ": the track shows";
        }
        if (!c.horizontal && c.filled > 0) {
            EXPECT_EQ(s.pixel(5, c.length - 1), kGreen) << "filled from the bottom";
            EXPECT_EQ(s.pixel(5, 0), kRed);
        }
    }
}

TEST_F(ControlPaint, ProgressValuesAreClampedAndRepainted) {
    Render(
        L"<Window size=\"100,10\"><Progress name=\"p\" foreimage=\"res/fill.png\" "
        L"bkimage=\"res/track.png\" /></Window>");
    auto* bar = static_cast<SkinUI::CProgressUI*>(Find(L"p")->GetInterface(L"Progress"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetFixedHeight(), 12) << "a bar starts 12 pixels high";
    EXPECT_EQ(Filled(Repaint({100, 10}), true), 0);
    bar->SetValue(70);
    EXPECT_EQ(Filled(Repaint({100, 10}), true), 70);
    bar->SetValue(1000);
    EXPECT_EQ(bar->GetValue(), 100);
    bar->SetValue(-3);
    EXPECT_EQ(bar->GetValue(), 0);
    bar->SetMinValue(INT_MAX);
    bar->SetMaxValue(INT_MAX);
    bar->SetValue(5);
    EXPECT_EQ(bar->GetMaxValue(), INT_MAX) << "no overflow above the largest minimum";
    EXPECT_LT(bar->GetMinValue(), bar->GetMaxValue());
    const platform::ui::Surface s = Repaint({100, 10});
    EXPECT_EQ(Filled(s, true), 0);
}

TEST_F(ControlPaint, EditsDrawThePictureOfTheirState) {
    Render(
        L"<Window size=\"40,20\"><Edit name=\"e\" normalimage=\"res/track.png\" "
        L"hotimage=\"res/hot.png\" disabledimage=\"res/disabled.png\" /></Window>");
    auto* edit = static_cast<SkinUI::CEditUI*>(Find(L"e")->GetInterface(L"Edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Repaint({40, 20}).pixel(20, 10), kRed);
    edit->SetHot(true);
    EXPECT_EQ(Repaint({40, 20}).pixel(20, 10), kBlue);
    edit->SetEnabled(false);
    EXPECT_EQ(Repaint({40, 20}).pixel(20, 10), kGray);
    EXPECT_EQ(edit->GetEditState() & SkinUI::UISTATE_HOT, 0U) << "disabling clears hot";
}

TEST_F(ControlPaint, EmptyEditsShowTheirTipInTheTipColour) {
    Render(
        L"<Window size=\"160,40\"><Font id=\"0\" name=\"DejaVu Sans\" size=\"28\" "
        L"bold=\"true\" default=\"true\" /><VBox bkcolor=\"#FFFFFFFF\"><Edit name=\"e\" "
        L"tipvalue=\"HH\" tipvaluecolor=\"#FF0000FF\" textcolor=\"#FF000000\" "
        L"/></VBox></Window>");
    auto* edit = static_cast<SkinUI::CEditUI*>(Find(L"e")->GetInterface(L"Edit"));
    ASSERT_NE(edit, nullptr);
    const platform::ui::Rect all{0, 0, 160, 40};
    platform::ui::Surface s = Repaint({160, 40});
    EXPECT_GT(CountNear(s, all, kBlue, 8), 20);
    EXPECT_LT(CountNear(s, all, kBlack, 8), 3);
    edit->SetText(L"HH");
    s = Repaint({160, 40});
    EXPECT_GT(CountNear(s, all, kBlack, 8), 20);
    EXPECT_LT(CountNear(s, all, kBlue, 8), 3);
    EXPECT_GE(InkOf(s, kWhite).left, 4) << "text padding starts at 4";
}

TEST_F(ControlPaint, PasswordEditsHideEveryCharacter) {
    const auto render = [this](const std::wstring& attributes) {
        manager = std::make_unique<SkinUI::CWindowUIManager>();
        return InkOf(Render(L"<Window size=\"200,30\"><VBox bkcolor=\"#FFFFFFFF\"><Edit " +
                            attributes + L" textcolor=\"#FF000000\" /></VBox></Window>"),
                     kWhite);
    };
    const platform::ui::Rect hidden = render(L"text=\"WWWW\" password=\"true\"");
    const platform::ui::Rect stars = render(L"text=\"****\"");
    const platform::ui::Rect shown = render(L"text=\"WWWW\"");
    EXPECT_FALSE(hidden.isEmpty());
    EXPECT_EQ(hidden.left, stars.left);
    EXPECT_EQ(hidden.right, stars.right);
    EXPECT_EQ(hidden.top, stars.top);
    EXPECT_NE(hidden.right, shown.right) << "the characters themselves are not drawn";
}

TEST_F(ControlPaint, TypedTextKeepsWhatLooksLikeALanguageToken) {
    SkinUI::CWindowUIManager::AddMultiLanguageString(7, L"i");
    const auto inkWidth = [this](const std::wstring& attributes) {
        manager = std::make_unique<SkinUI::CWindowUIManager>();
        return InkOf(Render(L"<Window size=\"200,30\"><VBox bkcolor=\"#FFFFFFFF\"><Edit " +
                            attributes +
                            L" textcolor=\"#FF000000\" tipvaluecolor=\"#FF000000\" "
                            L"/></VBox></Window>"),
                     kWhite)
            .width();
    };
    const int typed = inkWidth(L"text=\"%{7}\"");
    const int tip = inkWidth(L"tipvalue=\"%{7}\"");
    const int narrow = inkWidth(L"text=\"i\"");
    SkinUI::CWindowUIManager::RemoveAllMultiLanguageStrings();
    EXPECT_GT(typed, narrow * 3) << "typed text is drawn as typed";
    EXPECT_EQ(tip, narrow) << "the tip is skin text and takes the language string";
}

TEST_F(ControlPaint, SequenceLabelsShowOneFrameAfterAnother) {
    Render(
        L"<Window size=\"20,20\"><SequenceLabel name=\"s\" "
        L"sequencebkimage=\"res\\anim\\%.3d.png\" sequencecount=\"3\" /></Window>");
    auto* label =
        static_cast<SkinUI::CSequenceLabelUI*>(Find(L"s")->GetInterface(L"SequenceLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Repaint({20, 20}).pixel(10, 10), 0U) << "nothing before the first step";
    for (std::uint32_t expected : {kRed, kGreen, kBlue, kRed}) {
        ASSERT_TRUE(label->ShowNextFrame());
        EXPECT_EQ(Repaint({20, 20}).pixel(10, 10), expected);
    }
    label->StartSequence();
    ASSERT_TRUE(label->ShowNextFrame());
    EXPECT_EQ(label->GetBkImage(), L"res\\anim\\000.png");
}

TEST_F(ControlPaint, SequenceButtonsReverseAtTheEndsByDefault) {
    Render(
        L"<Window size=\"20,20\"><SequenceButton name=\"s\" "
        L"sequencebkimage=\"res/anim/%03d.png\" sequencecount=\"3\" /></Window>");
    auto* button =
        static_cast<SkinUI::CSequenceButtonUI*>(Find(L"s")->GetInterface(L"SequenceButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetSequenceSpan(), 60U);
    for (std::uint32_t expected : {kRed, kGreen, kBlue, kGreen, kRed, kGreen}) {
        ASSERT_TRUE(button->ShowNextFrame());
        EXPECT_EQ(Repaint({20, 20}).pixel(10, 10), expected);
    }
}

}  // namespace
}  // namespace quibex::test
