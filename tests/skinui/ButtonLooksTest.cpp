// A button's looks under the real pointer, every pixel of it: normal, hot,
// pushed, and pushed with the pointer moved out (hot again, no click).
#include <gtest/gtest.h>

#include "SkinWindow.h"
#include "platform/ui/Headless.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;
namespace headless = platform::ui::headless;

// Opaque colours with full alpha, so a drawn picture matches the surface pixel exactly.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// Padding 20,20 with a size of 80 by 40 places the button at {20, 20, 100, 60}; the picture paths
// use backslashes.
const char kMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="200,120">
  <VerticalLayout bkcolor="#FFFFFFFF">
    <Button name="lookBtn" width="80" height="40" padding="20,20,0,0"
            normalimage="res\n.png" hotimage="res\h.png" pushedimage="res\p.png" />
  </VerticalLayout>
</Window>)";

// Every test writes its markup and solid 8-by-8 pictures into a folder, and each state picture
// fills the whole button when drawn.
class ButtonLooks : public SkinWindowFixture {
protected:
    void SetUp() override {
        SkinWindowFixture::SetUp();
        UseFolder({{"Test.xml", kMarkup},
                   {"res/n.png", MakeSolidPng(8, 8, kRed)},
                   {"res/h.png", MakeSolidPng(8, 8, kGreen)},
                   {"res/p.png", MakeSolidPng(8, 8, kBlue)}});
    }
    // How many pixels of the rectangle differ from `colour`.
    static int Differing(const ui::Surface& s, const ui::Rect& r, std::uint32_t colour) {
        // Counts exact mismatches only, so any blending or partial draw inside the rectangle makes
        // the count non-zero.
        int differing = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                differing += s.pixel(x, y) == colour ? 0 : 1;
            }
        }
        return differing;
    }
};

TEST_F(ButtonLooks, EachStateShowsItsPictureOverTheWholeButton) {
    auto frame = Open(L"Test.xml");
    const ui::WindowHandle w = frame->GetHWND();
    SkinUI::CControlUI* button = frame->Find(L"lookBtn");
    const ui::Rect r = button->GetPos();
    ASSERT_EQ(r, (ui::Rect{20, 20, 100, 60}));
    const ui::Point inside = CentreOf(button);
    // (150, 100) lies to the right of and below the button's rectangle {20, 20, 100, 60}, in the
    // white background.
    const ui::Point outside{150, 100};

    headless::MoveMouse(w, outside);
    Pump();
    EXPECT_EQ(Differing(Pixels(w), r, kRed), 0) << "normal";

    headless::MoveMouse(w, inside);
    Pump();
    EXPECT_EQ(Differing(Pixels(w), r, kGreen), 0) << "hot";

    headless::PressButton(w, inside);
    Pump();
    EXPECT_EQ(Differing(Pixels(w), r, kBlue), 0) << "pushed";

    // With the button still held down, leaving the button shows the hot picture rather than the
    // normal or pushed one.
    headless::MoveMouse(w, outside);
    Pump();
    EXPECT_EQ(Differing(Pixels(w), r, kGreen), 0) << "pushed, pointer moved out";

    // Releasing outside the button raises no click; one more move outside follows before the
    // normal look is checked.
    headless::ReleaseButton(w, outside);
    Pump();
    headless::MoveMouse(w, {outside.x + 1, outside.y});
    Pump();
    EXPECT_EQ(Differing(Pixels(w), r, kRed), 0) << "released outside";
    EXPECT_FALSE(frame->SawType(L"click"));
    // The whole sequence gives one enter and one leave, because the move out while the button is
    // held is the only leave.
    EXPECT_EQ(frame->Count(L"mouseenter lookBtn"), 1);
    EXPECT_EQ(frame->Count(L"mouseleave lookBtn"), 1);
}

// Fadedelta 15 takes 255 / 15 = 17 steps to go from hot to normal, and the checks sample the
// centre pixel as it goes.
TEST_F(ButtonLooks, WithAFadeTheHotLookFadesOutStepByStep) {
    UseFolder({{"Fade.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="200,120">
  <VerticalLayout bkcolor="#FFFFFFFF">
    <Button name="lookBtn" width="80" height="40" padding="20,20,0,0" fadedelta="15"
            normalimage="res\n.png" hotimage="res\h.png" />
  </VerticalLayout>
</Window>)"},
               {"res/n.png", MakeSolidPng(8, 8, kRed)},
               {"res/h.png", MakeSolidPng(8, 8, kGreen)}});
    auto frame = Open(L"Fade.xml", {}, L"FadeWnd");
    const ui::WindowHandle w = frame->GetHWND();
    SkinUI::CControlUI* button = frame->Find(L"lookBtn");
    const ui::Point centre = CentreOf(button);
    EXPECT_EQ(Pixels(w).pixel(centre.x, centre.y), kRed) << "an untouched button is normal";

    headless::MoveMouse(w, centre);
    Pump();
    headless::MoveMouse(w, {150, 100});
    Pump();
    // From hot to normal in 17 steps of 30 ms: the red comes back while the
    // green goes, never the other way.
    int between = 0;
    int lastRed = -1;
    // The lambda runs on each poll until it returns true, or until the limit of 5000 passes; it
    // reads red from bits 16 to 23 and green from bits 8 to 15.
    const bool settled = PumpUntil(
        [&] {
            const std::uint32_t p = Pixels(w).pixel(centre.x, centre.y);
            const int red = static_cast<int>((p >> 16) & 0xFF);
            const int green = static_cast<int>((p >> 8) & 0xFF);
            EXPECT_GE(red, lastRed) << "the fade went backwards";
            lastRed = red;
            between += (red != 0 && red != 255) ? 1 : 0;
            // A blend of pure green and pure red keeps the two channels summing to about 255; the
            // tolerance of 2 covers rounding.
            EXPECT_NEAR(red + green, 255, 2) << "not a mix of the two pictures";
            return p == kRed;
        },
        5000);
    EXPECT_TRUE(settled) << "the fade never reached the normal look";
    EXPECT_GT(between, 0) << "no step between hot and normal was seen";
    EXPECT_NE(frame->GetManager().GetNativeTimerIdForTesting(button, 11), 0u)
        << "the fade timer was forgotten rather than stopped";
}

// The HBox is 200 wide, so the stretching Control spans x 0 to 120 and the 80-wide button spans
// 120 to 200, all inside the 40-pixel caption band.
TEST_F(ButtonLooks, MovingFromTheButtonIntoTheCaptionBandTakesItsHotLookAway) {
    // The button sits in a caption band of 40 pixels, beside an empty stretch.
    UseFolder({{"Band.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="200,120" caption="0,0,0,40">
  <VerticalLayout bkcolor="#FFFFFFFF">
    <HorizontalLayout height="40">
      <Control />
      <Button name="lookBtn" width="80" height="40"
              normalimage="res\n.png" hotimage="res\h.png" />
    </HorizontalLayout>
  </VerticalLayout>
</Window>)"},
               {"res/n.png", MakeSolidPng(8, 8, kRed)},
               {"res/h.png", MakeSolidPng(8, 8, kGreen)}});
    auto frame = Open(L"Band.xml", {}, L"BandWnd");
    const ui::WindowHandle w = frame->GetHWND();
    SkinUI::CControlUI* button = frame->Find(L"lookBtn");
    const ui::Rect r = button->GetPos();
    const ui::Point inBand{20, 20};
    // Hit-testing (20, 20) must report the caption, so that point is in the draggable band and not
    // over the button.
    ASSERT_EQ(ui::SendMessage(w, ui::kMsgNcHitTest, 0,
                              ui::LParamFromPoint(ui::ClientToScreen(w, inBand))),
              ui::kHitCaption);

    headless::MoveMouse(w, CentreOf(button));
    Pump();
    ASSERT_EQ(Differing(Pixels(w), r, kGreen), 0) << "hot under the pointer";

    // Going from the button into the band gives the normal picture and one leave; further moves in
    // the band add no more leaves.
    headless::MoveMouse(w, inBand);
    Pump();
    EXPECT_EQ(Differing(Pixels(w), r, kRed), 0) << "still hot with the pointer in the band";
    EXPECT_EQ(frame->Count(L"mouseleave lookBtn"), 1);
    headless::MoveMouse(w, {inBand.x + 5, inBand.y});
    Pump();
    EXPECT_EQ(frame->Count(L"mouseleave lookBtn"), 1) << "a leave for every move in the band";

    // Coming back gives the hot picture and a second enter.
    headless::MoveMouse(w, CentreOf(button));
    Pump();
    EXPECT_EQ(Differing(Pixels(w), r, kGreen), 0) << "back on the button: hot again";
    EXPECT_EQ(frame->Count(L"mouseenter lookBtn"), 2);
}

}  // namespace
}  // namespace quibex::test
