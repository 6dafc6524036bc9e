// Skinned windows taking injected input on the headless backend: clicks,
// the caption band, Escape and Return, the modal loop.
#include <gtest/gtest.h>

#include "SkinWindow.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/ButtonUI.h"
#include "skinui/OptionUI.h"
#include "skinui/SkinBuilder.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;
namespace headless = platform::ui::headless;

// A 300x200 window: a caption band of 30 pixels holding a title label and a
// small button, a big button and a check box below it.
const char kWindowMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200" caption="0,0,0,30">
  <VerticalLayout name="body" bkcolor="#FFFFFFFF">
    <HorizontalLayout name="band" height="30">
      <Label name="titleLbl" text="title" width="100" />
      <Control />
      <Button name="bandBtn" width="30" bkcolor="#FF00FF00" />
    </HorizontalLayout>
    <HorizontalLayout height="60">
      <Button name="bigBtn" width="100" height="40" padding="20,10,0,0" bkcolor="#FF0000FF"
              tooltip="开始安装" menu="true" />
      <CheckBox name="check" width="40" height="20" padding="20,10,0,0" selected="true" />
      <Option name="opt1" group="g" width="40" height="20" padding="10,10,0,0" selected="true" />
      <Option name="opt2" group="g" width="40" height="20" padding="10,10,0,0" />
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

// Every test in this suite starts with Test.xml in the skin folder; some add more files on top.
class SkinWindows : public SkinWindowFixture {
protected:
    void SetUp() override {
        SkinWindowFixture::SetUp();
        UseFolder({{"Test.xml", kWindowMarkup}});
    }
};

TEST_F(SkinWindows, ClickOnlyWhenPressedAndReleasedInsideTheButton) {
    auto frame = Open(L"Test.xml");
    SkinUI::CControlUI* button = frame->Find(L"bigBtn");
    ASSERT_NE(button, nullptr);
    const ui::WindowHandle w = frame->GetHWND();
    const ui::Point inside = CentreOf(button);
    // A point 150 pixels right of and 60 below the button's centre, off the button.
    const ui::Point outside{inside.x + 150, inside.y + 60};

    struct Gesture {
        const char* what;
        ui::Point press;
        ui::Point release;
        int clicks;
    };
    const Gesture kGestures[] = {
        {"pressed and released inside", inside, inside, 1},
        {"pressed inside, released outside", inside, outside, 0},
        {"pressed outside, released inside", outside, inside, 0},
    };
    // Notes are cleared per gesture so Count sees only that gesture. The pointer moves before each
    // press and release so the button sees enter and leave as it would with a real mouse. Only a
    // press and a release both inside make a click.
    for (const Gesture& g : kGestures) {
        frame->notes.clear();
        headless::MoveMouse(w, g.press);
        headless::PressButton(w, g.press);
        Pump();
        headless::MoveMouse(w, g.release);
        headless::ReleaseButton(w, g.release);
        Pump();
        EXPECT_EQ(frame->Count(L"click bigBtn"), g.clicks) << g.what;
    }
}

TEST_F(SkinWindows, ReturningInsideBeforeReleaseRestoresThePushedLookAndClicks) {
    auto frame = Open(L"Test.xml");
    auto* button = static_cast<SkinUI::CButtonUI*>(frame->Find(L"bigBtn"));
    const ui::WindowHandle w = frame->GetHWND();
    const ui::Point inside = CentreOf(button);
    headless::MoveMouse(w, inside);
    headless::PressButton(w, inside);
    Pump();
    EXPECT_TRUE(button->IsPushed());
    // The pointer leaves while the button is held. The button drops its pushed look but keeps the
    // press, so coming back restores the look and the release inside still clicks exactly once.
    headless::MoveMouse(w, {inside.x + 150, inside.y});
    Pump();
    EXPECT_FALSE(button->IsPushed()) << "pushed look while the pointer is outside";
    headless::MoveMouse(w, inside);
    Pump();
    EXPECT_TRUE(button->IsPushed()) << "moving back in restores the pushed look";
    headless::ReleaseButton(w, inside);
    Pump();
    EXPECT_FALSE(button->IsPushed());
    EXPECT_EQ(frame->Count(L"click bigBtn"), 1);
}

TEST_F(SkinWindows, CaptionBandDragsOverLabelsButNotOverButtons) {
    auto frame = Open(L"Test.xml");
    const ui::WindowHandle w = frame->GetHWND();
    // The point is converted to screen coordinates before being packed into lParam, because the
    // hit-test message carries a screen position.
    const auto hitAt = [w](ui::Point client) {
        return ui::SendMessage(w, ui::kMsgNcHitTest, 0,
                               ui::LParamFromPoint(ui::ClientToScreen(w, client)));
    };
    struct Spot {
        const char* what;
        ui::Point client;
        ui::MessageResult hit;
    };
    const ui::Point onButton = CentreOf(frame->Find(L"bandBtn"));
    // The band is the caption rectangle 0,0,0,30. A label or empty layout inside it reports
    // caption, while a button in the band, or any point below y 30, reports client.
    const Spot kSpots[] = {
        {"title label in the band", {20, 10}, ui::kHitCaption},
        {"empty layout in the band", {150, 10}, ui::kHitCaption},
        {"button in the band", onButton, ui::kHitClient},
        {"below the band", {150, 150}, ui::kHitClient},
    };
    for (const Spot& spot : kSpots) {
        EXPECT_EQ(hitAt(spot.client), spot.hit) << spot.what;
    }

    // A real drag on the label moves the window; on the button it clicks.
    const ui::Rect before = ui::GetWindowRect(w);
    // Pressing on the title label at (20,10) and releasing at (60,40) drags the window by the
    // difference: 40 right and 30 down.
    headless::MoveMouse(w, {20, 10});
    headless::PressButton(w, {20, 10});
    Pump();
    headless::MoveMouse(w, {60, 40});
    headless::ReleaseButton(w, {60, 40});
    Pump();
    const ui::Rect after = ui::GetWindowRect(w);
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 30);

    // The button inside the band takes an ordinary click, and the window must stay where the drag
    // left it.
    headless::Click(w, onButton);
    Pump();
    EXPECT_TRUE(frame->Saw(L"click bandBtn"));
    EXPECT_EQ(ui::GetWindowRect(w), after) << "pressing the button dragged the window";
}

TEST_F(SkinWindows, EscapeAndReturnDoNothingInAFrame) {
    auto frame = Open(L"Test.xml");
    const ui::WindowHandle w = frame->GetHWND();
    frame->notes.clear();
    headless::TapKey(ui::kKeyEscape);
    headless::TapKey(ui::kKeyReturn);
    // PumpFor rather than PumpUntil, because the test waits for something not to happen.
    PumpFor(50);
    EXPECT_TRUE(ui::IsWindow(w)) << "a key closed the frame";
    EXPECT_FALSE(frame->destroyed);
    EXPECT_TRUE(frame->notes.empty()) << "the keys made notifications";
}

// The base window, unlike the frame, closes on Escape: the keys do reach the
// window's filter.
class BaseKeysFrame : public RecordingFrame {
public:
    using RecordingFrame::RecordingFrame;
    // The qualified call goes straight to WindowImplBase's FilterMessage, passing over
    // RecordingFrame's override, so the base key handling applies.
    ui::MessageResult FilterMessage(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam,
                                    bool& handled) override {
        return SkinUI::WindowImplBase::FilterMessage(uMsg, wParam, lParam, handled);
    }
};

TEST_F(SkinWindows, EscapeClosesAWindowWithTheBaseFilter) {
    BaseKeysFrame frame(L"Test.xml", L"BaseKeysWnd");
    const ui::WindowHandle w =
        frame.Create({}, L"base", ui::kStylePopup | ui::kStyleVisible, 0, 100, 100, 300, 200);
    ASSERT_NE(w, ui::WindowHandle::None);
    // Explicit focus so the injected keys reach this window. Return is tried first to show that it
    // alone does not close it.
    ui::SetFocus(w);
    Pump();
    headless::TapKey(ui::kKeyReturn);
    PumpFor(20);
    EXPECT_TRUE(ui::IsWindow(w)) << "Return closed the window";
    headless::TapKey(ui::kKeyEscape);
    EXPECT_TRUE(PumpUntil([&] { return frame.destroyed; })) << "Escape did not close the window";
}

TEST_F(SkinWindows, CheckBoxSelectedInMarkupStartsSelectedWithoutNotification) {
    auto frame = Open(L"Test.xml");
    // GetInterface(L"Option") gives the check box's option view. ASSERT_NE stops the test if that
    // lookup yields null.
    auto* check = static_cast<SkinUI::COptionUI*>(frame->Find(L"check")->GetInterface(L"Option"));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->IsSelected());
    // A selection that comes from the markup sends no selectchanged. Only the click below does,
    // and it must arrive right after the click note.
    EXPECT_FALSE(frame->SawType(L"selectchanged"));
    headless::Click(frame->GetHWND(), CentreOf(check));
    Pump();
    EXPECT_FALSE(check->IsSelected());
    ASSERT_GE(frame->notes.size(), 2u);
    EXPECT_EQ(frame->notes[frame->notes.size() - 2], L"click check");
    EXPECT_EQ(frame->notes.back(), L"selectchanged check");
}

TEST_F(SkinWindows, AClickedOptionOfAGroupIsTheOnlySelectedOne) {
    auto frame = Open(L"Test.xml");
    auto* first = static_cast<SkinUI::COptionUI*>(frame->Find(L"opt1")->GetInterface(L"Option"));
    auto* second = static_cast<SkinUI::COptionUI*>(frame->Find(L"opt2")->GetInterface(L"Option"));
    ASSERT_TRUE(first->IsSelected());
    frame->notes.clear();
    headless::Click(frame->GetHWND(), CentreOf(second));
    Pump();
    EXPECT_TRUE(second->IsSelected());
    EXPECT_FALSE(first->IsSelected());
    // The exact note sequence for clicking opt2. opt1 losing its selection adds nothing, so the
    // list holds only opt2's entries.
    const std::vector<std::wstring> expected = {L"mouseenter opt2", L"setfocus opt2", L"click opt2",
                                                L"selectchanged opt2"};
    EXPECT_EQ(frame->notes, expected) << "an option leaving its group's selection says nothing";

    // Clicking the already-selected option again leaves it selected, unlike the check box, which
    // toggled off.
    headless::Click(frame->GetHWND(), CentreOf(second));
    Pump();
    EXPECT_TRUE(second->IsSelected()) << "clicking the selected option of a group keeps it";
}

TEST_F(SkinWindows, TheCursorFollowsTheControlUnderThePointer) {
    auto frame = Open(L"Test.xml");
    const ui::WindowHandle w = frame->GetHWND();
    // Over bigBtn the cursor is a hand; over the title label in the band at (20,10) it returns to
    // the arrow.
    headless::MoveMouse(w, CentreOf(frame->Find(L"bigBtn")));
    Pump();
    EXPECT_EQ(ui::GetCursorShape(), ui::CursorShape::Hand);
    headless::MoveMouse(w, {20, 10});
    Pump();
    EXPECT_EQ(ui::GetCursorShape(), ui::CursorShape::Arrow);
}

TEST_F(SkinWindows, HidingTheFocusedControlTakesTheFocusAway) {
    auto frame = Open(L"Test.xml");
    SkinUI::CControlUI* button = frame->Find(L"bigBtn");
    headless::Click(frame->GetHWND(), CentreOf(button));
    Pump();
    ASSERT_EQ(frame->GetManager().GetFocus(), button);
    // Hiding the focused control clears the focus at once, with no pump, and still sends
    // killfocus.
    button->SetVisible(false);
    EXPECT_EQ(frame->GetManager().GetFocus(), nullptr);
    EXPECT_TRUE(frame->Saw(L"killfocus bigBtn"));
}

TEST_F(SkinWindows, AReplacedTreeIsDeletedLaterAndAnnouncedAgain) {
    auto frame = Open(L"Test.xml");
    SkinUI::CWindowUIManager& m = frame->GetManager();
    EXPECT_EQ(frame->Count(L"windowinit body"), 1);
    headless::Click(frame->GetHWND(), CentreOf(frame->Find(L"bigBtn")));
    Pump();

    // A second tree is built from inline markup for the same manager. AttachRoot then swaps it in,
    // so the old names vanish and the new ones are found immediately.
    SkinUI::CSkinBuilder builder;
    auto replacement = builder.Create(
        L"<Window><VerticalLayout name=\"second\"><Button name=\"newBtn\" "
        L"/></VerticalLayout></Window>",
        {}, nullptr, &m);
    ASSERT_NE(replacement, nullptr);
    m.AttachRoot(std::move(replacement));
    EXPECT_EQ(m.GetFocus(), nullptr);
    EXPECT_EQ(m.FindControl(L"bigBtn"), nullptr);
    ASSERT_NE(m.FindControl(L"newBtn"), nullptr);
    // Unlike the lookups, the new root's windowinit note waits for its first layout, hence the
    // pumping.
    EXPECT_TRUE(PumpUntil([&] { return frame->Saw(L"windowinit second"); }))
        << "the new tree was not announced after its first layout";
    EXPECT_TRUE(frame->Saw(L"killfocus bigBtn"));
    // No control of a new tree takes the focus by itself: Return clicks nothing.
    EXPECT_EQ(m.GetFocus(), nullptr) << "the new tree gave a control the focus";
    // The records are cleared so SawType sees only what follows. With no focused control, Return
    // must produce no click.
    frame->records.clear();
    headless::TapKey(ui::kKeyReturn);
    PumpFor(20);
    EXPECT_FALSE(frame->SawType(L"click")) << "Return clicked a control nobody chose";
}

TEST_F(SkinWindows, RestingOnAButtonShowsItsTooltipAndLeavingHidesIt) {
    auto frame = Open(L"Test.xml");
    const ui::WindowHandle w = frame->GetHWND();
    SkinUI::CControlUI* button = frame->Find(L"bigBtn");
    headless::MoveMouse(w, CentreOf(button));
    Pump();
    SkinUI::CWindowUIManager& m = frame->GetManager();
    // The tooltip appears only after the pointer rests, so the test pumps until the manager has a
    // tooltip window and it is visible.
    ASSERT_TRUE(PumpUntil([&] {
        return m.GetTooltipWindow() != ui::WindowHandle::None &&
               ui::IsWindowVisible(m.GetTooltipWindow());
    })) << "no tooltip after resting on the button";
    const ui::WindowHandle tooltip = m.GetTooltipWindow();
    // The tooltip's top edge is expected 20 pixels below the pointer's screen position, and it
    // must carry the no-activate style.
    EXPECT_EQ(ui::GetWindowRect(tooltip).top, ui::ClientToScreen(w, CentreOf(button)).y + 20);
    EXPECT_EQ(ui::GetWindowExStyle(tooltip) & ui::kExStyleNoActivate, ui::kExStyleNoActivate);

    headless::MoveMouse(w, {250, 150});
    Pump();
    EXPECT_FALSE(ui::IsWindowVisible(tooltip)) << "the tooltip stayed after the pointer left";

    // Closing the window must destroy the tooltip window with it.
    ui::SendMessage(w, ui::kMsgClose, 0, 0);
    Pump();
    EXPECT_FALSE(ui::IsWindow(tooltip)) << "the tooltip outlived its window";
}

TEST_F(SkinWindows, ARightClickOnAControlWithMenuSendsMenu) {
    auto frame = Open(L"Test.xml");
    const ui::WindowHandle w = frame->GetHWND();
    // bigBtn has menu="true", so a right click sends one menu note and no click. The check box
    // lacks the attribute and sends none.
    headless::Click(w, CentreOf(frame->Find(L"bigBtn")), headless::Button::Right);
    Pump();
    EXPECT_EQ(frame->Count(L"menu bigBtn"), 1);
    EXPECT_FALSE(frame->Saw(L"click bigBtn"));
    headless::Click(w, CentreOf(frame->Find(L"check")), headless::Button::Right);
    Pump();
    EXPECT_FALSE(frame->Saw(L"menu check")) << "a control without menu sent one";
}

TEST_F(SkinWindows, EachReleaseLetsGoOfThePressedControlOnce) {
    struct Release {
        const char* what;
        headless::Button button;
        const wchar_t* note;
    };
    const Release kReleases[] = {
        {"left button up", headless::Button::Left, L"click bigBtn"},
        {"context menu", headless::Button::Right, L"menu bigBtn"},
    };
    // A new window per case so both counts start from zero.
    for (const Release& release : kReleases) {
        auto frame = Open(L"Test.xml");
        const ui::WindowHandle w = frame->GetHWND();
        const ui::Point centre = CentreOf(frame->Find(L"bigBtn"));
        headless::Click(w, centre, release.button);
        Pump();
        EXPECT_EQ(frame->Count(release.note), 1) << release.what;
        // After either kind of release, no window keeps the mouse capture.
        EXPECT_EQ(ui::GetCapture(), ui::WindowHandle::None) << release.what << " kept the capture";

        // Late releases find no pressed control.
        ui::SendMessage(w, ui::kMsgLButtonUp, 0, ui::LParamFromPoint(centre));
        // The context-menu message carries the window in wParam and a screen point in lParam.
        // Neither late message may add a second note, since no control is still pressed.
        ui::SendMessage(w, ui::kMsgContextMenu, static_cast<ui::WParam>(w),
                        ui::LParamFromPoint(ui::ClientToScreen(w, centre)));
        Pump();
        EXPECT_EQ(frame->Count(release.note), 1) << release.what << " released twice";
        // The single press ends as either a click or a menu, never both.
        EXPECT_FALSE(frame->Saw(L"click bigBtn") && frame->Saw(L"menu bigBtn")) << release.what;
    }
}

// Labels laid over buttons, one of them mouse="false", and a row that takes
// no mouse itself around a button that does.
const char kOverlayMarkup[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200">
  <VerticalLayout name="body" bkcolor="#FFFFFFFF">
    <HorizontalLayout name="row" height="60">
      <Button name="underBtn" width="100" height="40" bkcolor="#FF0000FF" />
      <Button name="blockedBtn" width="100" height="40" bkcolor="#FF00FF00" />
      <Control />
      <Label name="glassLbl" float="true" pos="10,10,90,30" mouse="false" text="glass" />
      <Label name="coverLbl" float="true" pos="110,10,190,30" text="cover" />
    </HorizontalLayout>
    <HorizontalLayout name="deafRow" height="60" mouse="false">
      <Button name="innerBtn" width="100" height="40" bkcolor="#FFFF0000" />
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

TEST_F(SkinWindows, HitTestingPassesThroughControlsThatTakeNoMouse) {
    UseFolder({{"Overlay.xml", kOverlayMarkup}});
    auto frame = Open(L"Overlay.xml");
    SkinUI::CWindowUIManager& m = frame->GetManager();
    struct Spot {
        const char* what;
        ui::Point client;
        const wchar_t* found;
    };
    // glassLbl (10..90 by 10..30) has mouse="false", so (50,20) falls through to underBtn, while
    // coverLbl catches (150,20) itself. (50,35) is below the labels. deafRow passes (50,80) on to
    // innerBtn, and passes the empty (250,80) up to body.
    const Spot kSpots[] = {
        {"mouse=false label over a button", {50, 20}, L"underBtn"},
        {"plain label over a button", {150, 20}, L"coverLbl"},
        {"button beside the labels", {50, 35}, L"underBtn"},
        {"button inside a row without mouse", {50, 80}, L"innerBtn"},
        {"empty part of a row without mouse", {250, 80}, L"body"},
    };
    for (const Spot& spot : kSpots) {
        SkinUI::CControlUI* found = m.FindControl(spot.client);
        ASSERT_NE(found, nullptr) << spot.what;
        EXPECT_EQ(found->GetName(), spot.found) << spot.what;
    }

    struct Gesture {
        const wchar_t* button;
        const wchar_t* click;
        int clicks;
    };
    // A click on glassLbl's centre reaches underBtn beneath it. coverLbl takes its click itself,
    // so blockedBtn gets none.
    const Gesture kGestures[] = {
        {L"glassLbl", L"click underBtn", 1},
        {L"coverLbl", L"click blockedBtn", 0},
    };
    for (const Gesture& g : kGestures) {
        frame->notes.clear();
        headless::Click(frame->GetHWND(), CentreOf(frame->Find(g.button)));
        Pump();
        EXPECT_EQ(frame->Count(g.click), g.clicks);
    }
}

}  // namespace
}  // namespace quibex::test
