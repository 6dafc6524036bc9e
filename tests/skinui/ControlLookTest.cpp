// A control's look as a value: its state bits, its text colour with the
// window's fallback, and the padded text rectangle.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "skinui/ButtonUI.h"
#include "skinui/ControlLook.h"
#include "skinui/EditUI.h"
#include "skinui/OptionUI.h"
#include "skinui/VerticalLayoutUI.h"
#include "skinui/WindowSettings.h"

namespace quibex::test {
namespace {

using SkinUI::ControlLook;

// Each case sets a starting state, calls Set with a mask and a direction, and checks the returned
// flag and the resulting state. The expectations make the flag true only when at least one bit of
// the mask actually flips. In "two bits off, one was set", the state starts as PUSHED and
// PUSHED|CAPTURED is cleared; that leaves 0 and returns true, because PUSHED flipped even though
// CAPTURED was already clear.
TEST(ControlLook, SetTellsWhetherTheStateChanged) {
    // `what` labels a failure, `before` is the starting state, `bits` is the mask given to Set,
    // `on` chooses setting or clearing, `after` is the state expected afterwards, and `changed` is
    // the return value expected.
    const struct {
        const char* what;
        unsigned before;
        unsigned bits;
        bool on;
        unsigned after;
        bool changed;
    } kCases[] = {
        {"hot on", 0, SkinUI::UISTATE_HOT, true, SkinUI::UISTATE_HOT, true},
        {"hot on again", SkinUI::UISTATE_HOT, SkinUI::UISTATE_HOT, true, SkinUI::UISTATE_HOT,
         false},
        {"hot off keeps pushed", SkinUI::UISTATE_HOT | SkinUI::UISTATE_PUSHED, SkinUI::UISTATE_HOT,
         false, SkinUI::UISTATE_PUSHED, true},
        {"off when already off", SkinUI::UISTATE_SELECTED, SkinUI::UISTATE_HOT, false,
         SkinUI::UISTATE_SELECTED, false},
        {"two bits at once", SkinUI::UISTATE_HOT, SkinUI::UISTATE_PUSHED | SkinUI::UISTATE_CAPTURED,
         true, SkinUI::UISTATE_HOT | SkinUI::UISTATE_PUSHED | SkinUI::UISTATE_CAPTURED, true},
        {"two bits off, one was set", SkinUI::UISTATE_PUSHED,
         SkinUI::UISTATE_PUSHED | SkinUI::UISTATE_CAPTURED, false, 0, true},
    };
    // A fresh look per case keeps one case's bits from leaking into the next.
    for (const auto& c : kCases) {
        ControlLook look;
        look.state = c.before;
        EXPECT_EQ(look.Set(c.bits, c.on), c.changed) << c.what;
        EXPECT_EQ(look.state, c.after) << c.what;
    }
}

// Every case starts with HOT, FOCUSED and DISABLED all set. Follow must therefore clear as well as
// set FOCUSED (from `focused`) and DISABLED (from `!enabled`), while HOT, which neither argument
// names, survives.
TEST(ControlLook, FollowSetsFocusAndDisabledAndKeepsThePointersBits) {
    const struct {
        const char* what;
        bool focused;
        bool enabled;
        unsigned after;
    } kCases[] = {
        {"focused and enabled", true, true, SkinUI::UISTATE_HOT | SkinUI::UISTATE_FOCUSED},
        {"disabled under the pointer", false, false,
         SkinUI::UISTATE_HOT | SkinUI::UISTATE_DISABLED},
        {"plain", false, true, SkinUI::UISTATE_HOT},
    };
    for (const auto& c : kCases) {
        ControlLook look;
        // With all three bits set first, "plain" (not focused, enabled) shows that both FOCUSED
        // and DISABLED are removed and HOT alone remains.
        look.state = SkinUI::UISTATE_HOT | SkinUI::UISTATE_FOCUSED | SkinUI::UISTATE_DISABLED;
        look.Follow(c.focused, c.enabled);
        EXPECT_EQ(look.state, c.after) << c.what;
        // This repeats part of the check above, but on its own it states the rule that the
        // pointer's HOT bit never depends on Follow's arguments.
        EXPECT_TRUE(look.Has(SkinUI::UISTATE_HOT)) << c.what;
    }
}

// The table makes ReplacePicture keep a record only when the string matches and the record already
// holds loaded image data. A matching string with no data, a different string or an empty string
// all reset it.
TEST(ControlLook, APictureIsReplacedUnlessTheSameOneIsLoaded) {
    // Builds a record that looks loaded: it has image data attached and a 10×10 source cut, so a
    // `rcSource.right` of 10 afterwards shows the record was kept.
    const auto loaded = [](const wchar_t* text) {
        SkinUI::TImageDraw draw(text);
        draw.pImageInfo = std::make_shared<SkinUI::TImageData>();
        draw.rcSource = platform::ui::Rect{0, 0, 10, 10};
        return draw;
    };
    const struct {
        const char* what;
        SkinUI::TImageDraw draw;
        const wchar_t* image;
        bool replaced;
    } kCases[] = {
        {"same string, loaded", loaded(L"a.png"), L"a.png", false},
        {"same string, never loaded", SkinUI::TImageDraw(L"a.png"), L"a.png", true},
        {"another string", loaded(L"a.png"), L"b.png", true},
        {"cleared", loaded(L"a.png"), L"", true},
    };
    for (const auto& c : kCases) {
        // The table is const, so each case works on its own copy of the record.
        SkinUI::TImageDraw draw = c.draw;
        EXPECT_EQ(SkinUI::ReplacePicture(draw, c.image), c.replaced) << c.what;
        // Whether the record was kept or replaced, its string ends equal to the requested one.
        EXPECT_EQ(draw.sDrawString, c.image) << c.what;
        // A kept record keeps its cut; a replaced one starts afresh.
        EXPECT_EQ(draw.rcSource.right, c.replaced ? 0 : 10) << c.what;
    }
}

// The expected colours make TextColorOf use the control's own colour for its current state when
// that colour is nonzero, and the window's colour for that state otherwise. The last case shows
// that a disabled control with no own disabled colour falls back to the window's 0xFF808080, never
// to its own enabled 0xFF0000FF.
TEST(ControlLook, TextColourIsTheControlsOwnElseTheWindows) {
    SkinUI::WindowSettings window;
    window.defaultFontColor = 0xFF101010;
    window.disabledFontColor = 0xFF808080;
    const struct {
        const char* what;
        bool enabled;
        std::uint32_t own;
        std::uint32_t ownDisabled;
        std::uint32_t color;
    } kCases[] = {
        {"own colour", true, 0xFF0000FF, 0xFF00FF00, 0xFF0000FF},
        {"window's default", true, 0, 0xFF00FF00, 0xFF101010},
        {"own disabled colour", false, 0xFF0000FF, 0xFF00FF00, 0xFF00FF00},
        {"window's disabled colour, not the own enabled one", false, 0xFF0000FF, 0, 0xFF808080},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(SkinUI::TextColorOf(c.enabled, c.own, c.ownDisabled, window), c.color) << c.what;
    }
}

// Each of the padding's four fields is an amount taken off that side, not a rectangle. With item
// {0,0,100,30} and padding {1,2,3,4}, left 0+1, top 0+2, right 100-3 and bottom 30-4 give
// {1,2,97,26}. Zero padding returns the item unchanged.
TEST(ControlLook, PaddingComesOffEachSideOfTheItem) {
    using platform::ui::Rect;
    const struct {
        Rect item;
        Rect padding;
        Rect padded;
    } kCases[] = {
        {Rect{10, 20, 110, 50}, Rect{4, 3, 4, 3}, Rect{14, 23, 106, 47}},
        {Rect{10, 20, 110, 50}, Rect{0, 0, 0, 0}, Rect{10, 20, 110, 50}},
        {Rect{0, 0, 100, 30}, Rect{1, 2, 3, 4}, Rect{1, 2, 97, 26}},
    };
    for (const auto& c : kCases) {
        const Rect padded = SkinUI::PaddedRect(c.item, c.padding);
        // Comparing field by field makes a failure name the side that differs.
        EXPECT_EQ(padded.left, c.padded.left);
        EXPECT_EQ(padded.top, c.padded.top);
        EXPECT_EQ(padded.right, c.padded.right);
        EXPECT_EQ(padded.bottom, c.padded.bottom);
    }
}

// The events that reach the parent from its children.
class RecordingParent : public SkinUI::CVerticalLayoutUI {
public:
    // Records only the event type and handles nothing further, so `seen` lists exactly the events
    // passed to the parent, in arrival order.
    void DoEvent(SkinUI::TEventMsg& event) override { seen.push_back(event.Type); }
    std::vector<int> seen;
};

// For a button, an option and an edit, a control that takes the mouse must answer BUTTONDOWN and
// DBLCLICK itself, so the parent sees nothing. With the mouse off, both events must reach the
// parent, in the order they were sent.
TEST(ControlLook, MouseEventsOfAControlWithoutMouseGoToItsParent) {
    const struct {
        const char* what;
        std::function<std::unique_ptr<SkinUI::CControlUI>()> make;
    } kControls[] = {
        {"button", [] { return std::make_unique<SkinUI::CButtonUI>(); }},
        {"option", [] { return std::make_unique<SkinUI::COptionUI>(); }},
        {"edit", [] { return std::make_unique<SkinUI::CEditUI>(); }},
    };
    // Events each of them answers itself while it takes the mouse.
    const int kMouseEvents[] = {SkinUI::UIEVENT_BUTTONDOWN, SkinUI::UIEVENT_DBLCLICK};
    for (const auto& c : kControls) {
        for (const bool mouse : {true, false}) {
            // A fresh parent per run starts `seen` empty.
            RecordingParent parent;
            auto owned = c.make();
            // The raw pointer is taken before ownership moves into the parent. It stays usable for
            // the rest of the iteration because the parent lives until then.
            SkinUI::CControlUI* control = owned.get();
            control->SetMouseEnabled(mouse);
            ASSERT_TRUE(parent.Add(std::move(owned))) << c.what;
            for (const int type : kMouseEvents) {
                SkinUI::TEventMsg event;
                event.Type = type;
                // The control is the sender of its own event, as it would be for real input.
                event.pSender = control;
                control->DoEvent(event);
            }
            const std::vector<int> expected =
                mouse ? std::vector<int>{}
                      : std::vector<int>(std::begin(kMouseEvents), std::end(kMouseEvents));
            EXPECT_EQ(parent.seen, expected)
                << c.what << (mouse ? " with" : " without") << " the mouse";
        }
        // Without a parent the event ends with the control, unanswered.
        auto alone = c.make();
        alone->SetMouseEnabled(false);
        SkinUI::TEventMsg event;
        event.Type = SkinUI::UIEVENT_BUTTONDOWN;
        alone->DoEvent(event);
    }
}

}  // namespace
}  // namespace quibex::test
