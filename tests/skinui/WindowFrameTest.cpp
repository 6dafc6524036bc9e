// What a skinned window does by itself: Tab moves the focus, the caption
// buttons close, minimise, maximise and restore it, Alt+F4 closes it,
// rounded corners shape it, "showdirty" outlines what it repaints, and its
// skin may come from the executable's archive resource.
#include <gtest/gtest.h>

#include "SkinWindow.h"
#include "platform/Modules.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;
namespace headless = platform::ui::headless;

// Markup shared by most tests below: a 30-pixel caption band with min, max, restore and close
// buttons, then a row of tab stops. The restore button starts hidden so the maximise test can
// watch it trade places with maxbtn.
const char kMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200" caption="0,0,0,30" roundcorner="20,20">
  <VerticalLayout bkcolor="#FFFFFFFF">
    <HorizontalLayout height="30">
      <Label name="titleLbl" text="title" />
      <Button name="minbtn" width="20" bkcolor="#FF808080" />
      <Button name="maxbtn" width="20" bkcolor="#FF00FF00" />
      <Button name="restorebtn" width="20" bkcolor="#FF0000FF" visible="false" />
      <Button name="closebtn" width="20" bkcolor="#FFFF0000" />
    </HorizontalLayout>
    <HorizontalLayout height="40">
      <Button name="firstBtn" width="60" bkcolor="#FF0000FF" />
      <Label name="plainLbl" width="60" text="label" />
      <Edit name="nameEdit" width="80" />
      <Button name="lastBtn" width="60" bkcolor="#FF00FFFF" />
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

class Frames : public SkinWindowFixture {
protected:
    void SetUp() override {
        SkinWindowFixture::SetUp();
        UseFolder({{"Test.xml", kMarkup}});
    }
    // Returns the focused control's name, or "(none)" when the manager holds no focus, so a failed
    // expectation prints a readable value instead of dereferencing null.
    static std::wstring Focused(RecordingFrame& frame) {
        SkinUI::CControlUI* focus = frame.GetManager().GetFocus();
        return focus != nullptr ? focus->GetName() : L"(none)";
    }
};

TEST_F(Frames, TabAndShiftTabMoveTheFocusOverTheTabStops) {
    auto frame = Open(L"Test.xml");
    // Seven Tab presses skip the hidden restorebtn and both labels. The seventh press wraps from
    // lastBtn back to minbtn, which the two Saw checks below confirm went through the usual
    // killfocus/setfocus notifications.
    const std::vector<std::wstring> forward = {L"minbtn",   L"maxbtn",  L"closebtn", L"firstBtn",
                                               L"nameEdit", L"lastBtn", L"minbtn"};
    for (const std::wstring& expected : forward) {
        headless::TapKey(ui::kKeyTab);
        Pump();
        EXPECT_EQ(Focused(*frame), expected);
    }
    EXPECT_TRUE(frame->Saw(L"killfocus lastBtn"));
    EXPECT_TRUE(frame->Saw(L"setfocus minbtn"));

    // Shift is held across the tap, so this is Shift+Tab. Going back from minbtn, the first tab
    // stop, lands on lastBtn, the last one.
    headless::PressKey(ui::kKeyShift);
    headless::TapKey(ui::kKeyTab);
    headless::ReleaseKey(ui::kKeyShift);
    Pump();
    EXPECT_EQ(Focused(*frame), L"lastBtn") << "Shift+Tab goes back";

    // Space on a focused button clicks it.
    frame->notes.clear();
    headless::TapKey(ui::kKeySpace, u" ");
    Pump();
    EXPECT_TRUE(frame->Saw(L"click lastBtn"));
}

TEST_F(Frames, CaptionButtonsMinimiseMaximiseAndRestore) {
    auto frame = Open(L"Test.xml");
    const ui::WindowHandle w = frame->GetHWND();
    SkinUI::CControlUI* maxButton = frame->Find(L"maxbtn");
    SkinUI::CControlUI* restoreButton = frame->Find(L"restorebtn");

    // Maximising zooms the window and swaps the visible button. Restoring swaps it back, and the
    // two Pixels calls repaint between clicks so CentreOf sees the new positions.
    headless::Click(w, CentreOf(maxButton));
    Pump();
    EXPECT_TRUE(ui::IsZoomed(w));
    EXPECT_FALSE(maxButton->IsVisible());
    EXPECT_TRUE(restoreButton->IsVisible());

    Pixels(w);  // lays the buttons out again
    headless::Click(w, CentreOf(restoreButton));
    Pump();
    EXPECT_FALSE(ui::IsZoomed(w));
    EXPECT_TRUE(maxButton->IsVisible());
    EXPECT_FALSE(restoreButton->IsVisible());

    Pixels(w);
    headless::Click(w, CentreOf(frame->Find(L"minbtn")));
    Pump();
    EXPECT_TRUE(ui::IsIconic(w));
}

TEST_F(Frames, TheCloseButtonAndAltF4CloseTheWindow) {
    auto frame = Open(L"Test.xml");
    // PumpUntil keeps pumping until the destroyed flag flips, and its false result fails the check
    // if that never happens.
    headless::Click(frame->GetHWND(), CentreOf(frame->Find(L"closebtn")));
    EXPECT_TRUE(PumpUntil([&] { return frame->destroyed; })) << "closebtn left the window open";

    // A fresh window, because the first one is gone. It is given the focus explicitly so the
    // injected Alt+F4 reaches it.
    auto second = Open(L"Test.xml", {}, L"SecondWnd");
    ui::SetFocus(second->GetHWND());
    headless::PressKey(ui::kKeyMenu);
    headless::TapKey(ui::kKeyF4);
    headless::ReleaseKey(ui::kKeyMenu);
    EXPECT_TRUE(PumpUntil([&] { return second->destroyed; })) << "Alt+F4 left the window open";
}

TEST_F(Frames, RoundCornersCutTheWindow) {
    auto frame = Open(L"Test.xml");
    const ui::Surface pixels = Pixels(frame->GetHWND());
    // The top byte of a pixel is its alpha. With roundcorner 20,20 the extreme corners (0,0) and
    // (299,199) are fully transparent, while the centre (150,100) is the opaque white background.
    EXPECT_EQ(pixels.pixel(0, 0) >> 24, 0u) << "the corner is outside the window";
    EXPECT_EQ(pixels.pixel(150, 100), 0xFFFFFFFFu) << "the middle is the white background";
    EXPECT_EQ(pixels.pixel(299, 199) >> 24, 0u);
}

TEST_F(Frames, CenteredOverItsOwner) {
    auto owner = Open(L"Test.xml");
    // The owner is at (200,150) and 600x400, so its centre is (500,350). A 300x200 prompt centred
    // there spans 350..650 by 250..450, which is the rectangle expected below.
    ui::MoveWindow(owner->GetHWND(), 200, 150, 600, 400, true);
    RecordingFrame prompt(L"Test.xml", L"PromptWnd");
    ASSERT_NE(prompt.Create(owner->GetHWND(), L"prompt", ui::kStylePopup, 0, 0, 0, 300, 200),
              ui::WindowHandle::None);
    prompt.CenterWindow();
    EXPECT_EQ(ui::GetWindowRect(prompt.GetHWND()), (ui::Rect{350, 250, 650, 450}));
}

TEST_F(Frames, TheSkinMayComeFromTheExecutablesArchiveResource) {
    // Both are static so the archive bytes and the registration outlive this test. Id 9147 is what
    // the frame record names as its archive resource.
    static const std::string archive = MakeSevenZip({{"Packed.xml", kMarkup}});
    static platform::ResourceRegistration resource(L"ZIPRES", 9147, archive.data(), archive.size());
    // Reset drops resources loaded earlier, and the path points at a folder with no files. That
    // way Packed.xml can only come from the registered archive.
    SkinUI::CWindowUIManager::ResetResourcesForTesting();
    SkinUI::CWindowUIManager::SetResourcePath(L"C:\\nowhere\\");

    RecordingFrame frame(SkinUI::TSkinFrameRecord{SkinUI::kSkinSourceArchiveResource, 9147, L"",
                                                  L"Packed.xml", L"PackedWnd"});
    // The window is created 10 pixels wide, so the width of 300 checked next can only come from
    // the markup's size attribute.
    ASSERT_NE(frame.Create({}, L"packed", ui::kStylePopup | ui::kStyleVisible, 0, 0, 0, 10, 10),
              ui::WindowHandle::None);
    EXPECT_NE(frame.Find(L"closebtn"), nullptr) << "the tree did not come from the archive";
    EXPECT_EQ(ui::GetWindowRect(frame.GetHWND()).width(), 300) << "the window took its size";
    EXPECT_EQ(SkinUI::CWindowUIManager::GetResourceArchiveName(), L"membuffer");
}

TEST_F(Frames, TheDescriptionMayBeAnXmlResourceNamedByItsNumber) {
    static const std::string markup(kMarkup);
    // Same pattern as the archive test, but a plain xml resource. The record passes archive id 0
    // and gives the description as the digits "9148", matching the registered id.
    static platform::ResourceRegistration resource(L"xml", 9148, markup.data(), markup.size());
    SkinUI::CWindowUIManager::ResetResourcesForTesting();
    SkinUI::CWindowUIManager::SetResourcePath(L"C:\\nowhere\\");

    RecordingFrame frame(
        SkinUI::TSkinFrameRecord{SkinUI::kSkinSourceXmlResource, 0, L"", L"9148", L"XmlWnd"});
    ASSERT_NE(frame.Create({}, L"xml", ui::kStylePopup | ui::kStyleVisible, 0, 0, 0, 10, 10),
              ui::WindowHandle::None);
    EXPECT_NE(frame.Find(L"closebtn"), nullptr) << "the tree did not come from the resource";
    EXPECT_EQ(ui::GetWindowRect(frame.GetHWND()).width(), 300) << "the window took its size";
}

TEST_F(Frames, AWindowWithoutItsSkinEndsTheProgram) {
    // EXPECT_EXIT runs the block in a child process. Creating a frame whose markup file is missing
    // must end that process with exit code 1; any output is accepted.
    EXPECT_EXIT(
        {
            RecordingFrame frame(L"Missing.xml", L"MissingWnd");
            frame.Create({}, L"missing", ui::kStylePopup, 0, 0, 0, 10, 10);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(Frames, ShowDirtyOutlinesEveryRepaintedAreaInRed) {
    constexpr std::uint32_t kRed = 0xFFFF0000;
    constexpr std::uint32_t kWhite = 0xFFFFFFFF;
    struct Case {
        const char* showDirty;
        std::uint32_t edge;
    };
    // The uppercase "TRUE" case also expects red, so the attribute is matched regardless of case.
    const Case kCases[] = {{"true", kRed}, {"false", kWhite}, {"TRUE", kRed}};
    for (const Case& c : kCases) {
        const std::string markup = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200" showdirty=")") +
                                   c.showDirty + R"(">
  <VerticalLayout bkcolor="#FFFFFFFF">
    <Label name="spotLbl" float="true" pos="100,100,140,120" />
  </VerticalLayout>
</Window>)";
        // Each case rewrites Dirty.xml and opens a new window, so no outline carries over from the
        // previous case.
        UseFolder({{"Dirty.xml", markup}});
        auto frame = Open(L"Dirty.xml");
        const ui::WindowHandle w = frame->GetHWND();
        // The first paint covers the whole client area. With showdirty the outline sits on the
        // outermost pixels (0,0) and (299,199), while an interior pixel such as (150,50) stays
        // white.
        const ui::Surface whole = Pixels(w);
        EXPECT_EQ(whole.pixel(0, 0), c.edge) << "showdirty=" << c.showDirty;
        EXPECT_EQ(whole.pixel(299, 199), c.edge) << "showdirty=" << c.showDirty;
        EXPECT_EQ(whole.pixel(150, 50), kWhite) << "the outline is a frame, not a fill";

        // Invalidating only the floating label at 100,100,140,120 makes the next paint outline
        // just that rectangle. Its corner pixels (100,100) and (139,119) take the edge colour,
        // while its middle (120,110) and the pixel just outside, (99,99), stay white.
        frame->Find(L"spotLbl")->Invalidate();
        const ui::Surface spot = Pixels(w);
        EXPECT_EQ(spot.pixel(100, 100), c.edge) << "showdirty=" << c.showDirty;
        EXPECT_EQ(spot.pixel(139, 119), c.edge) << "showdirty=" << c.showDirty;
        EXPECT_EQ(spot.pixel(120, 110), kWhite);
        EXPECT_EQ(spot.pixel(99, 99), kWhite) << "outside the repainted area";
    }
}

}  // namespace
}  // namespace quibex::test
