// The frame's drop shadow, configured from its Window element's custom
// attributes as the installer's skins write them.
#include <gtest/gtest.h>

#include "SkinWindow.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Window.h"
#include "skinui/WndShadow.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;

// The skins' shadow, with a sharpness beyond the limit that must be ignored.
const char kShadowedMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200" roundcorner="4,4" caption="0,0,0,30" showshadow="TRUE" shadowsize="6"
        shadowsharpness="25" shadowdarkness="20" shadowposition="1,1" shadowcolor="#26003B76">
  <VerticalLayout bkcolor="#FFFFFFFF" />
</Window>)";

// Carries shadowsize but no showshadow, so the size is parsed and kept while no shadow window is
// created.
const char kPlainMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200" roundcorner="4,4" shadowsize="6">
  <VerticalLayout bkcolor="#FFFFFFFF" />
</Window>)";

// Picture mode: a 30x30 picture, nine-grid with corners of 10, reaching
// 10 pixels beyond the window on every side.
const char kPictureMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200" roundcorner="4,4" showshadow="true" shadowimage="shadow.png"
        shadowcorner="10,10,10,10">
  <VerticalLayout bkcolor="#FFFFFFFF" />
</Window>)";

// Asks for a picture that is not among the folder's files, alongside the attributes of a computed
// shadow, so the test can see which shadow is left when loading fails.
const char kMissingPictureMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200" roundcorner="4,4" showshadow="true" shadowimage="missing.png"
        shadowcorner="10,10,10,10" shadowsize="6" shadowposition="1,1">
  <VerticalLayout bkcolor="#FFFFFFFF" />
</Window>)";

class FrameShadow : public SkinWindowFixture {
protected:
    void SetUp() override {
        SkinWindowFixture::SetUp();
        // Every test reads a frame's shadow, so initialisation must succeed before any frame
        // opens; the assertion stops the test otherwise.
        ASSERT_TRUE(CWndShadow::Initialize(0));
        // Each markup is stored under the name the tests open, plus the 30x30 picture in a single
        // colour that Picture.xml names; missing.png is not written.
        UseFolder({{"Shadowed.xml", kShadowedMarkup},
                   {"Plain.xml", kPlainMarkup},
                   {"Picture.xml", kPictureMarkup},
                   {"MissingPicture.xml", kMissingPictureMarkup},
                   {"shadow.png", MakeSolidPng(30, 30, 0x80000000)}});
    }
};

TEST_F(FrameShadow, TheWindowElementsAttributesConfigureTheShadow) {
    auto frame = Open(L"Shadowed.xml");
    const CWndShadow& shadow = frame->GetShadow();
    ASSERT_TRUE(ui::IsWindow(shadow.GetShadowWindow()));
    EXPECT_EQ(shadow.GetSize(), 6);
    // A sharpness of 25 exceeds the limit of 20, so the attribute is dropped and the value stays
    // at 5.
    EXPECT_EQ(shadow.GetSharpness(), 5) << "25 is beyond the limit of 20";
    EXPECT_EQ(shadow.GetDarkness(), 20);
    EXPECT_EQ(shadow.GetPosition(), (ui::Point{1, 1}));
    EXPECT_EQ(shadow.GetColor(), 0x26003B76u);
    // Lets the shadow window be placed and shown before its rectangle and pixels are read.
    Pump();
    const ui::Rect window = ui::GetWindowRect(frame->GetHWND());
    EXPECT_TRUE(ui::IsWindowVisible(shadow.GetShadowWindow()));
    // Size 6 and position 1,1 put the shadow at left + 1 - 6 = left - 5, with width 300 + 2×6 =
    // 312 and height 200 + 2×6 = 212.
    EXPECT_EQ(ui::GetWindowRect(shadow.GetShadowWindow()),
              ui::Rect::fromSize(window.left - 5, window.top - 5, 312, 212));
    ui::Surface pixels;
    ASSERT_TRUE(ui::headless::CaptureWindow(shadow.GetShadowWindow(), pixels));
    // Shadow pixel (155,105) is window pixel (150,100), the frame's centre, which must be fully
    // transparent.
    EXPECT_EQ(pixels.pixel(155, 105), 0u) << "clear behind the window";
    // Shadow x 306 is window x 301, just past the frame's right edge at 300 and inside the rim
    // that ends at 307, so its alpha byte must be above zero.
    EXPECT_GT(pixels.pixel(306, 105) >> 24, 0u) << "the rim right of the window";
}

TEST_F(FrameShadow, WithoutShowShadowThereIsNone) {
    auto frame = Open(L"Plain.xml");
    EXPECT_EQ(frame->GetShadow().GetShadowWindow(), ui::WindowHandle::None);
    EXPECT_EQ(frame->GetShadow().GetSize(), 6) << "the settings are kept all the same";
}

TEST_F(FrameShadow, APictureCoversTheMarginsAroundTheWindowWithAHollowCentre) {
    auto frame = Open(L"Picture.xml");
    Pump();
    const ui::WindowHandle w = frame->GetShadow().GetShadowWindow();
    ASSERT_TRUE(ui::IsWindow(w));
    const ui::Rect window = ui::GetWindowRect(frame->GetHWND());
    // With corners of 10, the picture reaches 10 pixels beyond the window on each side, making a
    // 320x220 shadow.
    EXPECT_EQ(ui::GetWindowRect(w), window.inflatedBy(10, 10));
    ui::Surface pixels;
    ASSERT_TRUE(ui::headless::CaptureWindow(w, pixels));
    // (5,5) lies inside the 10x10 top-left corner of the nine-grid; the picture's colour has zero
    // RGB, so premultiplying leaves it unchanged.
    EXPECT_EQ(pixels.pixel(5, 5), 0x80000000u) << "a corner of the picture";
    EXPECT_EQ(pixels.pixel(160, 5), 0x80000000u) << "the top edge";
    // (160,110) is window pixel (150,100), the centre, where the nine-grid's middle cell is not
    // drawn.
    EXPECT_EQ(pixels.pixel(160, 110), 0u) << "hollow behind the window";
}

TEST_F(FrameShadow, APictureThatCannotBeLoadedLeavesTheComputedShadow) {
    auto frame = Open(L"MissingPicture.xml");
    Pump();
    const ui::WindowHandle w = frame->GetShadow().GetShadowWindow();
    ASSERT_TRUE(ui::IsWindow(w));
    const ui::Rect window = ui::GetWindowRect(frame->GetHWND());
    // This is the same rectangle as the computed shadow in the first test, so size 6 and position
    // 1,1 still apply after the picture fails to load.
    EXPECT_EQ(ui::GetWindowRect(w), ui::Rect::fromSize(window.left - 5, window.top - 5, 312, 212));
}

TEST_F(FrameShadow, ClosingTheFrameTakesItsShadowAlong) {
    auto frame = Open(L"Shadowed.xml");
    const ui::WindowHandle shadowWindow = frame->GetShadow().GetShadowWindow();
    ASSERT_TRUE(ui::IsWindow(shadowWindow));
    // Pumping after destroying the frame lets its teardown messages run, after which the old
    // handle must no longer name a window.
    frame.reset();
    Pump();
    EXPECT_FALSE(ui::IsWindow(shadowWindow));
}

}  // namespace
}  // namespace quibex::test
