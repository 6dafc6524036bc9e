// The input router on its own: a small tree of real controls under a real
// headless window whose procedure hands its messages to the router, injected
// pointer and key input, and a sink that records what the router asks of the
// window. No manager routes here; the controls belong to none.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessUi.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Styles.h"
#include "skinui/ButtonUI.h"
#include "skinui/ContainerUI.h"
#include "skinui/EditUI.h"
#include "skinui/WindowSettings.h"
#include "skinui/WindowUIManager.h"
#include "window/InputRouter.h"
#include "window/InputSink.h"
#include "window/ManagerInputSink.h"

namespace quibex::test {
namespace {

namespace ui = platform::ui;
namespace headless = platform::ui::headless;
using SkinUI::CControlUI;

// What the controls received and what the router asked of the window, in
// order, as "receiver:what" lines.
using Journal = std::vector<std::string>;

// Types without a word show as "event" plus the number, so an unexpected event still appears in
// the journal.
std::string EventWord(int type) {
    static const std::map<int, std::string> kWords = {
        {SkinUI::UIEVENT_KEYDOWN, "key"},         {SkinUI::UIEVENT_KEYUP, "keyup"},
        {SkinUI::UIEVENT_CHAR, "char"},           {SkinUI::UIEVENT_SYSKEY, "syskey"},
        {SkinUI::UIEVENT_MOUSEMOVE, "move"},      {SkinUI::UIEVENT_MOUSELEAVE, "leave"},
        {SkinUI::UIEVENT_MOUSEENTER, "enter"},    {SkinUI::UIEVENT_MOUSEHOVER, "hover"},
        {SkinUI::UIEVENT_BUTTONDOWN, "down"},     {SkinUI::UIEVENT_BUTTONUP, "up"},
        {SkinUI::UIEVENT_RBUTTONDOWN, "rdown"},   {SkinUI::UIEVENT_DBLCLICK, "dbl"},
        {SkinUI::UIEVENT_CONTEXTMENU, "menu"},    {SkinUI::UIEVENT_SCROLLWHEEL, "wheel"},
        {SkinUI::UIEVENT_KILLFOCUS, "killfocus"}, {SkinUI::UIEVENT_SETFOCUS, "setfocus"},
        {SkinUI::UIEVENT_SETCURSOR, "cursor"},
    };
    const auto it = kWords.find(type);
    return it != kWords.end() ? it->second : "event" + std::to_string(type);
}

std::string Narrow(std::wstring_view text) {
    // Widens nothing and checks nothing: each wide unit is cast to char, which keeps the ASCII
    // names and types used here readable.
    return std::string(text.begin(), text.end());
}

// A control of the tree that writes down every event it handles (its own or
// one passed up from a child) and every activation, and, as a manager does,
// has the router forget it when it goes.
template <class Base>
class Recorded : public Base {
public:
    // The journal and router are fixture members; root is declared after router there, so every
    // recorded control is destroyed while the router still exists.
    Recorded(Journal& journal, SkinUI::InputRouter& router) : journal_(journal), router_(router) {}
    // Forget drops the control from whatever the router remembers (hover, focus, pressed, leave
    // list), so later routing never reaches it; the deletion tests depend on this.
    ~Recorded() override { router_.Forget(this); }

    // The line is written before Base handles the event, so it precedes anything that handling
    // causes, such as a click or the parent's "^" line.
    void DoEvent(SkinUI::TEventMsg& event) override {
        // "^" marks an event a child passed up.
        std::string line =
            Narrow(this->GetName()) + (event.pSender == this ? ":" : ":^") + EventWord(event.Type);
        if (event.Type == SkinUI::UIEVENT_SCROLLWHEEL) {
            // For the wheel, the test expects wParam 1 for a turn of -120 and 0 for +120.
            line += std::to_string(event.wParam);
        }
        journal_.push_back(line);
        Base::DoEvent(event);
    }
    bool Activate() override {
        // Only a successful activation is logged, so a refused activation leaves no "click".
        const bool done = Base::Activate();
        if (done) {
            journal_.push_back(Narrow(this->GetName()) + ":click");
        }
        return done;
    }

private:
    Journal& journal_;
    SkinUI::InputRouter& router_;
};

class RecordingSink final : public SkinUI::InputSink {
public:
    explicit RecordingSink(Journal& journal) : journal_(journal) {}
    void Notify(CControlUI* sender, std::wstring_view type) override {
        journal_.push_back("notify:" + Narrow(type) + " " + Narrow(sender->GetName()));
    }
    // The text and maximum width go into the journal; the position is kept aside for the test to
    // compare.
    void ShowTooltip(ui::Point client, std::wstring_view text, int maxWidth) override {
        journal_.push_back("sink:tooltip " + Narrow(text) + " " + std::to_string(maxWidth));
        tooltipAt = client;
    }
    void HideTooltip() override { journal_.push_back("sink:hide tooltip"); }
    void CloseTooltip() override { journal_.push_back("sink:close tooltip"); }
    void CaptureMouse() override { journal_.push_back("sink:capture"); }
    void ReleaseMouse() override { journal_.push_back("sink:release"); }
    // Repaint areas are kept out of the journal, so journal expectations are not affected by
    // redraws.
    void Invalidate(const ui::Rect& area) override { invalidated.push_back(area); }

    // Stays at -1,-1 until a tooltip is first shown.
    ui::Point tooltipAt{-1, -1};
    std::vector<ui::Rect> invalidated;

private:
    Journal& journal_;
};

// A 300x200 window:
//   first (10,10)-(110,50) and second (130,10)-(230,50): buttons; first has
//   a tooltip and the shortcut F;
//   edit (10,60)-(110,90);
//   panel (0,100)-(300,200), a container holding the button inner
//   (10,110)-(110,150), ghost (130,110)-(230,150) with mouse="false", and
//   the disabled button off (240,110)-(290,150).
class RouterDesk : public HeadlessUi {
protected:
    void SetUp() override {
        HeadlessUi::SetUp();
        // The class asks for double clicks, so a second press soon after the first arrives as a
        // double-click message.
        RegisterRecordingClass(L"RouterDesk", ui::kClassDoubleClicks);
        window = MakeWindow(L"RouterDesk", ui::Rect{100, 100, 400, 300});
        ASSERT_NE(window, ui::WindowHandle::None);
        BuildTree();
        // Window and tree are attached before the message hook is installed, so the router has
        // both before it routes anything.
        router.AttachWindow(window);
        router.AttachTree(root.get());
        OnMessage() = [this](ui::WindowHandle w, ui::MessageId message, ui::WParam wParam,
                             ui::LParam lParam, ui::MessageResult& result) {
            // Messages for other windows, such as the second window in the leaving test, are left
            // to default handling.
            if (w != window) {
                return false;
            }
            // The pointer position is noted before routing, so Route sees the current position.
            router.NoteMouseMessage(message, lParam);
            return router.Route(message, wParam, lParam, result);
        };
        // Drains the messages from window creation, then empties the journal so each test starts
        // from nothing.
        Pump();
        journal.clear();
    }

    void TearDown() override {
        // Unhooked before the tree is destroyed, so no message reaches the router while controls
        // are going away.
        OnMessage() = nullptr;
        root.reset();
        HeadlessUi::TearDown();
    }

    template <class T>
    T* Add(SkinUI::CContainerUI& parent, const wchar_t* name, ui::Rect pos) {
        // The parent takes ownership; the raw pointer stays usable until the control is removed.
        auto control = std::make_unique<Recorded<T>>(journal, router);
        control->SetName(name);
        T* raw = control.get();
        parent.Add(std::move(control));
        // Positions are applied in BuildTree only after the whole tree exists.
        places.emplace_back(raw, pos);
        return raw;
    }

    void BuildTree() {
        root = std::make_unique<Recorded<SkinUI::CContainerUI>>(journal, router);
        root->SetName(L"root");
        first = Add<SkinUI::CButtonUI>(*root, L"first", {10, 10, 110, 50});
        first->SetAttribute(L"tooltip", L"Start");
        first->SetAttribute(L"shortcut", L"f");
        second = Add<SkinUI::CButtonUI>(*root, L"second", {130, 10, 230, 50});
        edit = Add<SkinUI::CEditUI>(*root, L"edit", {10, 60, 110, 90});
        panel = Add<SkinUI::CContainerUI>(*root, L"panel", {0, 100, 300, 200});
        inner = Add<SkinUI::CButtonUI>(*panel, L"inner", {10, 110, 110, 150});
        ghost = Add<CControlUI>(*panel, L"ghost", {130, 110, 230, 150});
        ghost->SetMouseEnabled(false);
        off = Add<SkinUI::CButtonUI>(*panel, L"off", {240, 110, 290, 150});
        off->SetEnabled(false);
        // All rectangles are in window client coordinates, not relative to the parent: panel
        // starts at (0,100) and inner at (10,110).
        root->SetPos(ui::Rect{0, 0, 300, 200});
        for (const auto& [control, pos] : places) {
            control->SetPos(pos);
        }
    }

    static ui::Point CentreOf(const CControlUI* control) {
        const ui::Rect& r = control->GetPos();
        // An integer midpoint: first, at (10,10)-(110,50), gives (60,30).
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // The control of the tree with that name; null for no name.
    CControlUI* Named(const wchar_t* name) const {
        for (const auto& [control, pos] : places) {
            // Testing for null first makes Named(nullptr) return null, which the tables use for
            // "no control".
            if (name != nullptr && control->GetName() == name) {
                return control;
            }
        }
        return nullptr;
    }

    void MoveTo(const CControlUI* control) { MoveTo(CentreOf(control)); }
    void MoveTo(ui::Point point) {
        headless::MoveMouse(window, point);
        Pump();
    }

    // The journal lines whose event is one of `words` ("enter", "notify:...").
    Journal Only(std::initializer_list<std::string> words) const {
        Journal out;
        for (const std::string& line : journal) {
            // A line matches when the part after its first ':' or the whole line starts with a
            // word: "first:enter" matches "enter", "sink:hide tooltip" matches "sink:hide", and
            // "panel:^wheel1" matches "^wheel" but not "wheel".
            const std::string what = line.substr(line.find(':') + 1);
            const bool wanted = std::any_of(words.begin(), words.end(), [&](const std::string& w) {
                return what.rfind(w, 0) == 0 || line.rfind(w, 0) == 0;
            });
            if (wanted) {
                out.push_back(line);
            }
        }
        return out;
    }

    // Delivers the queue the way the message loop does: pre-routing first.
    void PumpWithPreRoute() {
        ui::Message m;
        while (ui::PeekMessage(m, ui::WindowHandle::None, 0, 0, ui::kPeekRemove)) {
            // Only this window's messages are offered to PreRoute; a true return means the router
            // took the message, so it is neither translated nor dispatched.
            if (m.window == window && router.PreRoute(m.message, m.wParam, m.lParam)) {
                continue;
            }
            ui::TranslateMessage(m);
            ui::DispatchMessage(m);
        }
    }

    Journal journal;
    // Declared after the journal it holds by reference; the router likewise comes after sink and
    // settings.
    RecordingSink sink{journal};
    SkinUI::WindowSettings settings;
    // The router keeps settings by reference, so a test can change settings.noActivate between
    // gestures.
    SkinUI::InputRouter router{sink, nullptr, settings};
    ui::WindowHandle window = ui::WindowHandle::None;
    std::unique_ptr<SkinUI::CContainerUI> root;
    std::vector<std::pair<CControlUI*, ui::Rect>> places;
    CControlUI* first = nullptr;
    CControlUI* second = nullptr;
    CControlUI* edit = nullptr;
    SkinUI::CContainerUI* panel = nullptr;
    CControlUI* inner = nullptr;
    CControlUI* ghost = nullptr;
    CControlUI* off = nullptr;
};

TEST_F(RouterDesk, ThePointerEntersAndLeavesControlsInOrderPassingThroughMouseFalse) {
    struct Path {
        const char* what;
        std::vector<const wchar_t*> stops;
        Journal expected;
        const wchar_t* hoverAtEnd;
    };
    // Each path starts over root's own area, so the first stop logs "root:leave" before its
    // "enter".
    const Path kPaths[] = {
        {"first then second",
         {L"first", L"second"},
         {"root:leave", "first:enter", "first:leave", "second:enter"},
         L"second"},
        {"onto a mouse=\"false\" control: its container takes the pointer",
         {L"first", L"ghost"},
         {"root:leave", "first:enter", "first:leave", "panel:enter"},
         L"panel"},
        {"a disabled control still takes the pointer",
         {L"inner", L"off"},
         {"root:leave", "inner:enter", "inner:leave", "off:enter"},
         L"off"},
        {"staying on one control enters it once",
         {L"edit", L"edit"},
         {"root:leave", "edit:enter"},
         L"edit"},
    };
    for (const Path& path : kPaths) {
        // (299,95) lies right of every top-row control and above the panel, which starts at y 100.
        MoveTo(ui::Point{299, 95});  // the root's own area
        journal.clear();
        for (auto stop : path.stops) {
            MoveTo(Named(stop));
        }
        // A mouse="false" control gives the pointer to its container, a disabled one still takes
        // it, and resting on one control enters it only once.
        EXPECT_EQ(Only({"enter", "leave"}), path.expected) << path.what;
        EXPECT_EQ(router.State().Hover(), Named(path.hoverAtEnd)) << path.what;
    }
}

TEST_F(RouterDesk, ControlsThatAskedForLeaveHearItBeforeTheOldHoverControl) {
    MoveTo(first);
    // inner asks for a leave although the pointer is not over it; the call's true result is
    // asserted.
    ASSERT_TRUE(router.State().AddMouseLeaveNeeded(inner));
    journal.clear();
    MoveTo(second);
    // The control that asked for a leave hears it first, then the old hover control, then the new
    // one is entered.
    EXPECT_EQ(Only({"enter", "leave"}), (Journal{"inner:leave", "first:leave", "second:enter"}));
}

TEST_F(RouterDesk, LeavingTheWindowLeavesTheHoverControlAndHidesTheTooltip) {
    // A second window of the same class; moving the pointer into it takes the pointer out of the
    // desk window.
    const ui::WindowHandle elsewhere = MakeWindow(L"RouterDesk", ui::Rect{500, 100, 600, 200});
    MoveTo(first);
    journal.clear();
    headless::MoveMouse(elsewhere, {50, 50});
    Pump();
    // Two hide requests come before the hover control's leave, and the pointer position returns to
    // -1,-1.
    EXPECT_EQ(Only({"enter", "leave", "sink:hide"}),
              (Journal{"sink:hide tooltip", "sink:hide tooltip", "first:leave"}));
    EXPECT_EQ(router.State().Hover(), nullptr);
    EXPECT_EQ(router.State().MousePosition().x, -1);
    EXPECT_EQ(router.State().MousePosition().y, -1);
}

TEST_F(RouterDesk, RestingOnAControlAsksForItsTooltipAtThePointer) {
    const ui::Point at = CentreOf(first);
    MoveTo(at);
    // The tooltip comes from the hover timer, so the test waits up to 3000 for the sink to be
    // asked.
    ASSERT_TRUE(RunUntil([&] { return !Only({"sink:tooltip"}).empty(); }, 3000))
        << "no tooltip after resting on the button";
    EXPECT_EQ(Only({"hover", "sink:tooltip"}), (Journal{"first:hover", "sink:tooltip Start 300"}));
    EXPECT_EQ(sink.tooltipAt.x, at.x);
    EXPECT_EQ(sink.tooltipAt.y, at.y);
    journal.clear();
    MoveTo(second);
    // Moving away hides the tooltip before the old control hears its leave.
    EXPECT_EQ(Only({"sink:hide", "first:leave"}), (Journal{"sink:hide tooltip", "first:leave"}));
}

TEST_F(RouterDesk, PressingCapturesAndOnlyAReleaseOverThePressedButtonClicks) {
    struct Gesture {
        const char* what;
        const wchar_t* press;
        const wchar_t* release;
        Journal expected;
    };
    const Gesture kGestures[] = {
        {"pressed and released on first",
         L"first",
         L"first",
         {"sink:capture", "first:down", "sink:release", "first:up", "first:click"}},
        {"pressed on first, released on second",
         L"first",
         L"second",
         {"sink:capture", "first:down", "sink:release", "first:up"}},
        {"pressed on the disabled button",
         L"off",
         L"off",
         {"sink:capture", "off:down", "sink:release", "off:up"}},
        {"pressed on a mouse=\"false\" control: its container is pressed",
         L"ghost",
         L"ghost",
         {"sink:capture", "panel:down", "sink:release", "panel:up"}},
    };
    // Presses far apart in time: none of them makes a double click.
    std::uint32_t time = 100000;
    // Each press comes 10000 after the previous one, too far apart to pair into a double click;
    // each release follows its press by 10.
    for (const Gesture& g : kGestures) {
        const ui::Point press = CentreOf(Named(g.press));
        const ui::Point release = CentreOf(Named(g.release));
        // The pointer first rests on the pressed control, and the journal is cleared after, so
        // only the gesture's own lines remain.
        MoveTo(press);
        journal.clear();
        time += 10000;
        headless::PressButton(window, press, headless::Button::Left, time);
        Pump();
        MoveTo(release);
        headless::ReleaseButton(window, release, headless::Button::Left, time + 10);
        Pump();
        // "enter" is included so that an enter during the capture would show up; none is expected,
        // since the capture keeps the hover where it was.
        EXPECT_EQ(Only({"sink:capture", "sink:release", "down", "up", "click", "enter"}),
                  g.expected)
            << g.what;
        // After every gesture nothing is pressed or captured, so the next gesture starts clean.
        EXPECT_EQ(router.State().Pressed(), nullptr) << g.what;
        EXPECT_FALSE(router.State().IsCaptured()) << g.what;
    }
}

TEST_F(RouterDesk, WhileCapturedThePressedControlGetsTheMovesAndKeepsTheHover) {
    MoveTo(first);
    headless::PressButton(window, CentreOf(first));
    Pump();
    journal.clear();
    MoveTo(second);
    // While captured, the move goes to the pressed control and no leave or enter happens.
    EXPECT_EQ(Only({"enter", "leave", "move"}), (Journal{"first:move"}));
    EXPECT_EQ(router.State().Hover(), first);
    headless::ReleaseButton(window, CentreOf(second));
    Pump();
    // After the release, a fresh move lets the hover follow the pointer again.
    MoveTo(second);
    EXPECT_EQ(router.State().Hover(), second);
}

TEST_F(RouterDesk, ADoubleClickCapturesAndPressesWithoutTakingTheFocus) {
    const ui::Point at = CentreOf(second);
    MoveTo(at);
    router.SetFocus(edit, false);
    journal.clear();
    // A press and release at 2000 and 2010, then a press at 2050 on the same spot, arrive as a
    // double click.
    headless::PressButton(window, at, headless::Button::Left, 2000);
    headless::ReleaseButton(window, at, headless::Button::Left, 2010);
    Pump();
    // Focus is set back on edit after the first click, so the test can see whether the
    // double-click press takes it.
    router.SetFocus(edit, false);
    journal.clear();
    headless::PressButton(window, at, headless::Button::Left, 2050);
    Pump();
    // The double-click press captures and reaches second as "dbl" with no "down", and focus stays
    // on edit.
    EXPECT_EQ(Only({"sink:capture", "dbl", "down", "setfocus"}),
              (Journal{"sink:capture", "second:dbl"}));
    EXPECT_EQ(router.State().Pressed(), second);
    EXPECT_EQ(router.State().Focus(), edit);
    headless::ReleaseButton(window, at, headless::Button::Left, 2060);
    Pump();
    // Releasing after a double click still counts as a click on the pressed button.
    EXPECT_EQ(Only({"up", "click"}), (Journal{"second:up", "second:click"}));
}

TEST_F(RouterDesk, TheWheelGoesToTheControlUnderThePointerAndUpToItsContainer) {
    struct Turn {
        const wchar_t* over;
        int delta;
        Journal expected;
    };
    // The wheel reaches the control under the pointer and then each container above it, marked
    // "^"; over ghost, the panel is the first receiver.
    const Turn kTurns[] = {
        {L"inner", -120, {"inner:wheel1", "panel:^wheel1", "root:^wheel1"}},
        {L"inner", 120, {"inner:wheel0", "panel:^wheel0", "root:^wheel0"}},
        {L"ghost", -120, {"panel:wheel1", "root:^wheel1"}},
    };
    for (const Turn& t : kTurns) {
        const ui::Point at = CentreOf(Named(t.over));
        MoveTo(at);
        journal.clear();
        headless::TurnWheel(window, at, t.delta);
        Pump();
        EXPECT_EQ(Only({"wheel", "^wheel"}), t.expected) << Narrow(t.over);
        // The wheel message's point becomes the router's pointer position.
        EXPECT_EQ(router.State().MousePosition().x, at.x);
    }
}

TEST_F(RouterDesk, KeysGoToTheFocusedControlAndKeyUpWhereTheKeyWentDown) {
    headless::TapKey('A', u"a");
    Pump();
    // Nothing has the focus yet, so the key reaches no control.
    EXPECT_TRUE(Only({"key", "char"}).empty()) << "keys reached a control without focus";

    router.SetFocus(edit, true);
    journal.clear();
    headless::PressKey('B', u"b");
    Pump();
    // The focus moves while B is still down, yet the key-up goes to edit, where the key went down.
    router.SetFocus(second, false);
    headless::ReleaseKey('B');
    Pump();
    EXPECT_EQ(Only({"key", "char"}), (Journal{"edit:key", "edit:char", "edit:keyup"}));

    journal.clear();
    headless::TapKey(ui::kKeySpace, u" ");
    Pump();
    // Space on the focused button clicks it on key-down, before the char and key-up arrive.
    EXPECT_EQ(Only({"key", "char", "click"}),
              (Journal{"second:key", "second:click", "second:char", "second:keyup"}));
}

TEST_F(RouterDesk, FocusMovesNotifyAndSkipControlsThatCannotTakeIt) {
    struct Move {
        const wchar_t* to;
        Journal expected;
        const wchar_t* focusAfter;
    };
    // Moving to the control that already has the focus does nothing; moving to the disabled one
    // takes the focus from second but gives it to nobody.
    const Move kMoves[] = {
        {L"first", {"first:setfocus", "notify:setfocus first"}, L"first"},
        {L"second",
         {"first:killfocus", "notify:killfocus first", "second:setfocus", "notify:setfocus second"},
         L"second"},
        {L"second", {}, L"second"},
        {L"off", {"second:killfocus", "notify:killfocus second"}, nullptr},
        {L"inner", {"inner:setfocus", "notify:setfocus inner"}, L"inner"},
    };
    for (const Move& m : kMoves) {
        journal.clear();
        router.SetFocus(Named(m.to), false);
        EXPECT_EQ(Only({"setfocus", "killfocus", "notify:"}), m.expected) << Narrow(m.to);
        EXPECT_EQ(router.State().Focus(), Named(m.focusAfter));
    }
    inner->SetVisible(false);
    // The focus is cleared first, so a null result shows the hidden control refused it rather than
    // an old focus staying put.
    router.SetFocus(nullptr, false);
    router.SetFocus(inner, false);
    EXPECT_EQ(router.State().Focus(), nullptr) << "a hidden control took the focus";
}

TEST_F(RouterDesk, AClickFocusesTheControlTabMovesOnAndAShortcutActivates) {
    headless::Click(window, CentreOf(second));
    Pump();
    EXPECT_EQ(router.State().Focus(), second);
    // The click also gives the native focus to the window.
    EXPECT_EQ(ui::GetFocus(), window);

    journal.clear();
    headless::TapKey(ui::kKeyTab);
    // Tab must go through PumpWithPreRoute so PreRoute can take it; the focus moves on from second
    // to edit, the next control in the tree.
    PumpWithPreRoute();
    EXPECT_EQ(Only({"notify:"}), (Journal{"notify:killfocus second", "notify:setfocus edit"}));
    EXPECT_TRUE(Only({"key", "char"}).empty()) << "Tab reached the focused control";

    journal.clear();
    // A system char 'f' matches first's shortcut "f": PreRoute takes it, moves the focus and
    // activates first.
    ASSERT_TRUE(router.PreRoute(ui::kMsgSysChar, 'f', 0));
    EXPECT_EQ(Only({"notify:", "click"}),
              (Journal{"notify:killfocus edit", "notify:setfocus first", "first:click"}));
}

TEST_F(RouterDesk, AControlDeletedWhileHoveredFocusedOrUnderThePointerIsNotUsed) {
    // first becomes the hover, the focus, the key-down target and a leave-list entry before it is
    // removed.
    MoveTo(first);
    router.SetFocus(first, false);
    headless::PressKey('A', u"a");
    Pump();
    router.State().AddMouseLeaveNeeded(first);
    root->Remove(first);
    first = nullptr;
    journal.clear();

    MoveTo(second);
    headless::ReleaseKey('A');
    headless::TapKey('B', u"b");
    headless::TurnWheel(window, CentreOf(second), -120);
    Pump();
    EXPECT_EQ(router.State().Hover(), second);
    EXPECT_EQ(router.State().Focus(), nullptr);
    // Only second's enter appears: the removed control hears no leave, and the keys reach nobody
    // because the focus went with it.
    EXPECT_EQ(Only({"enter", "leave", "key", "char"}), (Journal{"second:enter"}));

    // The old hover control's leave handler deletes the control the pointer
    // is moving onto: the pointer then rests on what lies beneath.
    second->AddEventListener([this](SkinUI::TEventMsg& event) {
        // The listener returns true and, on second's leave, removes inner, which lies under
        // (20,120), the point the pointer moves to.
        if (event.Type == SkinUI::UIEVENT_MOUSELEAVE) {
            panel->Remove(inner);
            inner = nullptr;
        }
        return true;
    });
    journal.clear();
    MoveTo(ui::Point{20, 120});
    // With inner gone, the panel beneath it is entered instead.
    EXPECT_EQ(Only({"enter", "leave"}), (Journal{"second:leave", "panel:enter"}));
    EXPECT_EQ(router.State().Hover(), panel);
}

TEST_F(RouterDesk, APressedControlDeletedBeforeTheReleaseLeavesNoCaptureBehind) {
    MoveTo(first);
    headless::PressButton(window, CentreOf(first));
    Pump();
    ASSERT_TRUE(router.State().IsCaptured());
    // The pressed control is removed while the mouse is still captured.
    root->Remove(first);
    first = nullptr;
    journal.clear();

    headless::ReleaseButton(window, CentreOf(second));
    Pump();
    EXPECT_FALSE(router.State().IsCaptured()) << "the capture outlived the pressed control";
    // The release still lets the capture go, once.
    EXPECT_EQ(Only({"sink:release"}), (Journal{"sink:release"}));
    MoveTo(second);
    EXPECT_EQ(router.State().Hover(), second) << "the hover stayed frozen after the release";
    // second is entered, but no "up" or "click" follows, because the pressed control is gone.
    EXPECT_EQ(Only({"enter", "up", "click"}), (Journal{"second:enter"}));
}

TEST_F(RouterDesk, AControlOfAnotherManagerUnderThePointerIsLeftAlone) {
    SkinUI::CWindowUIManager other;
    auto foreignOwned = std::make_unique<Recorded<SkinUI::CButtonUI>>(journal, router);
    CControlUI* foreign = foreignOwned.get();
    foreign->SetName(L"foreign");
    root->Add(std::move(foreignOwned));
    // foreign now belongs to another manager while sitting in this router's tree.
    foreign->SetManager(&other, root.get(), false);
    foreign->SetPos(ui::Rect{250, 10, 290, 50});

    MoveTo(first);
    journal.clear();
    MoveTo(foreign);
    headless::Click(window, CentreOf(foreign));
    Pump();
    // Nothing reaches foreign: the hover stays on first and no capture starts.
    EXPECT_TRUE(Only({"foreign:", "first:leave", "sink:capture"}).empty());
    EXPECT_EQ(router.State().Hover(), first);
    router.SetFocus(foreign, false);
    EXPECT_EQ(router.State().Focus(), nullptr) << "a control of another manager took the focus";
    // Removed while `other` still exists, since foreign refers to that manager.
    root->Remove(foreign);
}

TEST_F(RouterDesk, ClosingLeavesReleasesAndUnfocusesThenClosesTheTooltip) {
    MoveTo(first);
    headless::PressButton(window, CentreOf(first));
    Pump();
    journal.clear();
    // first is hovered, pressed and focused (the press focused it) when the close request arrives.
    headless::RequestClose(window);
    Pump();
    // Closing leaves the hover control, releases the press, kills the focus with its notification,
    // and closes the tooltip last.
    EXPECT_EQ(Only({"leave", "up", "killfocus", "notify:", "sink:close"}),
              (Journal{"first:leave", "first:up", "first:killfocus", "notify:killfocus first",
                       "sink:close tooltip"}));
    EXPECT_EQ(router.State().Hover(), nullptr);
    EXPECT_EQ(router.State().Pressed(), nullptr);
}

TEST_F(RouterDesk, AWindowThatNeverActivatesKeepsTheNativeFocusWhereItWas) {
    const ui::Point at = CentreOf(first);
    std::uint32_t time = 200000;
    for (const bool noActivate : {false, true}) {
        settings.noActivate = noActivate;
        // The native focus is cleared before each click, so the expectation reflects only what the
        // click did.
        ui::SetFocus(ui::WindowHandle::None);
        time += 10000;
        headless::PressButton(window, at, headless::Button::Left, time);
        headless::ReleaseButton(window, at, headless::Button::Left, time + 10);
        Pump();
        EXPECT_EQ(ui::GetFocus(), noActivate ? ui::WindowHandle::None : window)
            << (noActivate ? "no-activate" : "ordinary");
        EXPECT_EQ(router.State().Focus(), first) << "the clicked control has the focus";
        // The router's focus is cleared, so the next click moves it anew.
        router.SetFocus(nullptr, false);
    }
}

TEST_F(RouterDesk, ANewTreeKillsTheOldFocusAndForgetsThePointedControls) {
    MoveTo(first);
    router.SetFocus(first, false);
    router.State().AddMouseLeaveNeeded(second);
    journal.clear();
    // Detaching the tree logs only the focused control's kill-focus and its notification; hover
    // and the leave list are cleared without leave events.
    router.AttachTree(nullptr);
    EXPECT_EQ(journal, (Journal{"first:killfocus", "notify:killfocus first"}));
    EXPECT_EQ(router.State().Focus(), nullptr);
    EXPECT_EQ(router.State().Hover(), nullptr);
    EXPECT_TRUE(router.State().MouseLeaveNeeded().empty());
    MoveTo(second);
    // With no tree attached, moving the pointer gives no control the hover.
    EXPECT_EQ(router.State().Hover(), nullptr) << "a detached tree took the pointer";
}

TEST(ManagerInputSinkTest, NoTooltipWindowBeforeOneIsShown) {
    SkinUI::CWindowUIManager manager;
    SkinUI::ManagerInputSink sink(manager);
    // Hiding or closing before any tooltip is shown must not create a tooltip window.
    sink.HideTooltip();
    sink.CloseTooltip();
    EXPECT_EQ(sink.TooltipHandle(), ui::WindowHandle::None);
    EXPECT_EQ(manager.GetTooltipWindow(), ui::WindowHandle::None);
}

}  // namespace
}  // namespace quibex::test
