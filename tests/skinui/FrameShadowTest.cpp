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

const char kPlainMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200" roundcorner="4,4" shadowsize="6">
  <VerticalLayout bkcolor="#FFFFFFFF" />
</Window>)";

class FrameShadow : public SkinWindowFixture {
protected:
    void SetUp() override {
        SkinWindowFixture::SetUp();
        ASSERT_TRUE(CWndShadow::Initialize(0));
        UseFolder({{"Shadowed.xml", kShadowedMarkup}, {"Plain.xml", kPlainMarkup}});
    }
};

TEST_F(FrameShadow, TheWindowElementsAttributesConfigureTheShadow) {
    auto frame = Open(L"Shadowed.xml");
    const CWndShadow& shadow = frame->GetShadow();
    ASSERT_TRUE(ui::IsWindow(shadow.GetShadowWindow()));
    EXPECT_EQ(shadow.GetSize(), 6);
    EXPECT_EQ(shadow.GetSharpness(), 5) << "25 is beyond the limit of 20";
    EXPECT_EQ(shadow.GetDarkness(), 20);
    EXPECT_EQ(shadow.GetPosition(), (ui::Point{1, 1}));
    EXPECT_EQ(shadow.GetColor(), 0x26003B76u);
    Pump();
    const ui::Rect window = ui::GetWindowRect(frame->GetHWND());
    EXPECT_TRUE(ui::IsWindowVisible(shadow.GetShadowWindow()));
    EXPECT_EQ(ui::GetWindowRect(shadow.GetShadowWindow()),
              ui::Rect::fromSize(window.left - 5, window.top - 5, 312, 212));
    ui::Surface pixels;
    ASSERT_TRUE(ui::headless::CaptureWindow(shadow.GetShadowWindow(), pixels));
    EXPECT_EQ(pixels.pixel(155, 105), 0u) << "clear behind the window";
    EXPECT_GT(pixels.pixel(306, 105) >> 24, 0u) << "the rim right of the window";
}

TEST_F(FrameShadow, WithoutShowShadowThereIsNone) {
    auto frame = Open(L"Plain.xml");
    EXPECT_EQ(frame->GetShadow().GetShadowWindow(), ui::WindowHandle::None);
    EXPECT_EQ(frame->GetShadow().GetSize(), 6) << "the settings are kept all the same";
}

TEST_F(FrameShadow, ClosingTheFrameTakesItsShadowAlong) {
    auto frame = Open(L"Shadowed.xml");
    const ui::WindowHandle shadowWindow = frame->GetShadow().GetShadowWindow();
    ASSERT_TRUE(ui::IsWindow(shadowWindow));
    frame.reset();
    Pump();
    EXPECT_FALSE(ui::IsWindow(shadowWindow));
}

}  // namespace
}  // namespace quibex::test
