// A window's input state on its own, without a manager or a window: which
// references it forgets, the mouse-leave list, and the pointer position that
// other threads read.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "skinui/ControlUI.h"
#include "window/InputState.h"

namespace quibex::test {
namespace {

using SkinUI::CControlUI;
using SkinUI::InputState;

// Every slot the state keeps, pointed at `control`.
void PointEverySlotAt(InputState& input, CControlUI* control) {
    // Fills all six places the state keeps; the mouse-leave list refuses a control it already
    // holds, so a second call with the same control leaves that list unchanged.
    input.SetFocus(control);
    input.SetHover(control);
    input.SetPressed(control);
    input.SetKeyDown(control);
    input.SetFocusAfterPaint(control);
    input.AddMouseLeaveNeeded(control);
}

TEST(InputStateTest, AForgottenControlLeavesEverySlotAndOthersStay) {
    CControlUI going;
    CControlUI staying;
    InputState input;
    PointEverySlotAt(input, &going);
    input.AddMouseLeaveNeeded(&staying);

    // Forget has to clear each slot that holds this pointer and also drop it from the mouse-leave
    // list, while a different control listed there stays.
    input.Forget(&going);

    EXPECT_EQ(input.Focus(), nullptr);
    EXPECT_EQ(input.Hover(), nullptr);
    EXPECT_EQ(input.Pressed(), nullptr);
    // The key-down and focus-after-paint slots are read here through Take, which also empties
    // them; they are already null, so nothing is lost.
    EXPECT_EQ(input.TakeKeyDown(), nullptr);
    EXPECT_EQ(input.TakeFocusAfterPaint(), nullptr);
    EXPECT_EQ(input.MouseLeaveNeeded(), (std::vector<CControlUI*>{&staying}));

    // With every slot now on the other control, forgetting a control that is no longer held must
    // change nothing, so a repeated Forget does no harm.
    PointEverySlotAt(input, &staying);
    input.Forget(&going);
    EXPECT_EQ(input.Focus(), &staying);
    EXPECT_EQ(input.Hover(), &staying);
    EXPECT_EQ(input.Pressed(), &staying);
    EXPECT_EQ(input.TakeKeyDown(), &staying);
    EXPECT_EQ(input.TakeFocusAfterPaint(), &staying);
}

TEST(InputStateTest, ANewTreeForgetsThePointedControlsButKeepsTheFocusForItsKillFocus) {
    CControlUI control;
    InputState input;
    PointEverySlotAt(input, &control);

    // Clears hover, pressed and key-down but keeps focus, so the control that had it can still be
    // sent its kill-focus.
    input.ForgetPointedControls();

    EXPECT_EQ(input.Focus(), &control);
    EXPECT_EQ(input.Hover(), nullptr);
    EXPECT_EQ(input.Pressed(), nullptr);
    EXPECT_EQ(input.TakeKeyDown(), nullptr);
}

TEST(InputStateTest, TakingASlotEmptiesIt) {
    CControlUI control;
    InputState input;
    PointEverySlotAt(input, &control);
    EXPECT_EQ(input.TakeHover(), &control);
    EXPECT_EQ(input.TakeHover(), nullptr);
    EXPECT_EQ(input.TakePressed(), &control);
    EXPECT_EQ(input.TakePressed(), nullptr);
    EXPECT_EQ(input.TakeKeyDown(), &control);
    EXPECT_EQ(input.TakeKeyDown(), nullptr);
    EXPECT_EQ(input.TakeFocusAfterPaint(), &control);
    EXPECT_EQ(input.TakeFocusAfterPaint(), nullptr);
}

TEST(InputStateTest, TheMouseLeaveListTakesAControlOnceAndNeverNull) {
    CControlUI a;
    CControlUI b;
    InputState input;
    // Null is refused, and so is a duplicate; the list keeps insertion order, as the comparison
    // with {a, b} below shows.
    EXPECT_FALSE(input.AddMouseLeaveNeeded(nullptr));
    EXPECT_TRUE(input.AddMouseLeaveNeeded(&a));
    EXPECT_FALSE(input.AddMouseLeaveNeeded(&a));
    EXPECT_TRUE(input.AddMouseLeaveNeeded(&b));
    EXPECT_EQ(input.MouseLeaveNeeded(), (std::vector<CControlUI*>{&a, &b}));
    // Remove reports whether the control was in the list, so a second removal returns false.
    EXPECT_TRUE(input.RemoveMouseLeaveNeeded(&a));
    EXPECT_FALSE(input.RemoveMouseLeaveNeeded(&a));
    input.ClearMouseLeaveNeeded();
    EXPECT_TRUE(input.MouseLeaveNeeded().empty());
}

TEST(InputStateTest, FocusCuesReportWhetherTheyChanged) {
    InputState input;
    EXPECT_FALSE(input.AreFocusCuesShown());
    // Cues start hidden, and SetFocusCues returns true only when the stored value actually
    // changes.
    EXPECT_TRUE(input.SetFocusCues(true));
    EXPECT_FALSE(input.SetFocusCues(true));
    EXPECT_TRUE(input.AreFocusCuesShown());
    EXPECT_TRUE(input.SetFocusCues(false));
}

TEST(InputStateTest, AnotherThreadReadsThePointerPositionWholeNegativesIncluded) {
    // Negative values and values beyond 16 bits (-32768, 70000) check that each coordinate comes
    // back whole and keeps its sign.
    const platform::ui::Point cases[] = {{0, 0}, {-1, -1}, {1920, -40}, {-32768, 70000}};
    InputState input;
    for (const platform::ui::Point point : cases) {
        input.RememberMousePosition(point);
        platform::ui::Point seen;
        // The reader is joined before the checks, so it reads the position after
        // RememberMousePosition has stored it; MousePosition is then read on this thread as well.
        std::thread reader([&] { seen = input.SharedMousePosition(); });
        reader.join();
        EXPECT_EQ(seen.x, point.x);
        EXPECT_EQ(seen.y, point.y);
        EXPECT_EQ(input.MousePosition().x, point.x);
        EXPECT_EQ(input.MousePosition().y, point.y);
    }
}

}  // namespace
}  // namespace quibex::test
