// Injected input on the headless backend: mouse routing and hit tests,
// caption drags, double clicks, tracking, capture, keys, Alt+F4 and closing.

#include "HeadlessUi.h"
#include "platform/ui/Keys.h"

namespace {

using namespace platform::ui;
using quibex::test::HeadlessUi;
using quibex::test::Seen;
using namespace platform::ui::headless;

class InputTest : public HeadlessUi {
protected:
    // The test's windows say their top 30 pixels are the caption.
    static void AnswerWithACaptionBand() {
        // The hook returns true to answer a message itself, with `r` as the result. The hit test's
        // lParam is a screen point, converted here to client coordinates. Rows above y = 30 answer
        // as caption.
        OnMessage() = [](WindowHandle win, MessageId m, WParam, LParam l, MessageResult& r) {
            if (m == kMsgNcHitTest) {
                Point p = ScreenToClient(win, PointFromLParam(l));
                r = p.y < 30 ? kHitCaption : kHitClient;
                return true;
            }
            return false;
        };
    }
};

// Disabling removes the focus, and while disabled no mouse or key message arrives. After
// re-enabling, the click arrives and the enable message has been seen.
TEST_F(InputTest, DisabledWindowsGetNoInputUntilEnabledAgain) {
    RegisterRecordingClass(L"Sleeper");
    WindowHandle w = MakeWindow(L"Sleeper", Rect::fromSize(0, 0, 100, 100));
    Pump();
    EnableWindow(w, false);
    EXPECT_EQ(GetFocus(), WindowHandle::None) << "disabling takes the focus away";
    Log().clear();
    Click(w, Point{10, 10});
    TapKey('A', u"a");
    Pump();
    EXPECT_TRUE(MessagesOf(w, kMsgMouseFirst, kMsgMouseLast).empty());
    EXPECT_TRUE(MessagesOf(w, kMsgKeyFirst, kMsgKeyLast).empty());
    EXPECT_EQ(SetFocus(w), WindowHandle::None) << "a disabled window does not take focus";
    EnableWindow(w, true);
    Click(w, Point{10, 10});
    Pump();
    EXPECT_TRUE(SawMessage(w, kMsgLButtonDown));
    EXPECT_TRUE(SawMessage(w, kMsgEnable));
}

TEST_F(InputTest, AltF4BecomesTheCloseCommandAndClosesTheWindow) {
    RegisterRecordingClass(L"AltF4");
    WindowHandle w = MakeWindow(L"AltF4", Rect::fromSize(0, 0, 100, 100));
    Pump();
    ASSERT_EQ(GetFocus(), w);
    Log().clear();
    // Alt is held with kKeyMenu while F4 is tapped.
    PressKey(kKeyMenu);
    TapKey(kKeyF4);
    ReleaseKey(kKeyMenu);
    Pump();
    const Seen* key = FirstOf(w, kMsgSysKeyDown);
    std::vector<MessageId> path;
    for (const Seen& s : Log()) {
        if (s.window == w && (s.message == kMsgSysKeyDown || s.message == kMsgSysCommand ||
                              s.message == kMsgClose || s.message == kMsgDestroy)) {
            path.push_back(s.message);
        }
    }
    // Only these four message kinds are kept: two system key-downs (Alt, then F4), the close
    // command, close, destroy.
    EXPECT_EQ(path, (std::vector<MessageId>{kMsgSysKeyDown, kMsgSysKeyDown, kMsgSysCommand,
                                            kMsgClose, kMsgDestroy}))
        << "Alt, then F4 as system keys, the close command, close, destroy";
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(FirstOf(w, kMsgSysCommand)->wParam, kSysCommandClose);
    EXPECT_FALSE(IsWindow(w));
}

// The hook answers only the close message, so the window is never destroyed. RequestClose delivers
// a close request the way the window manager would.
TEST_F(InputTest, SwallowingTheCloseMessageKeepsTheWindow) {
    RegisterRecordingClass(L"Stubborn");
    WindowHandle w = MakeWindow(L"Stubborn", Rect::fromSize(0, 0, 100, 100));
    OnMessage() = [](WindowHandle, MessageId m, WParam, LParam, MessageResult& r) {
        r = 0;
        return m == kMsgClose;
    };
    Pump();
    ASSERT_TRUE(RequestClose(w));
    Pump();
    EXPECT_TRUE(SawMessage(w, kMsgClose))
        << "the window manager's close request arrives as the close message";
    EXPECT_TRUE(IsWindow(w));
}

// The press at (50, 10) hits the caption band, starting a move instead of a client press.
TEST_F(InputTest, APressInTheCaptionDragsTheWindow) {
    RegisterRecordingClass(L"Dragged");
    WindowHandle w = MakeWindow(L"Dragged", Rect::fromSize(100, 100, 300, 200));
    AnswerWithACaptionBand();
    Pump();
    Log().clear();
    MoveMouse(w, Point{50, 10});
    PressButton(w, Point{50, 10});
    Pump();
    // Points are relative to the window where it stands at that moment. The press was at screen
    // (150, 110), and (150, 60) is screen (250, 160), so the window moves by (+100, +50) to (200,
    // 150). The next point, (60, 20), is screen (260, 170), adding (+10, +10).
    MoveMouse(w, Point{150, 60});
    Pump();
    EXPECT_EQ(GetWindowRect(w), Rect::fromSize(200, 150, 300, 200)) << "moved with the pointer";
    MoveMouse(w, Point{60, 20});
    ReleaseButton(w, Point{60, 20});
    Pump();
    EXPECT_EQ(GetWindowRect(w), Rect::fromSize(210, 160, 300, 200));
    EXPECT_TRUE(SawMessage(w, kMsgNcLButtonDown));
    EXPECT_TRUE(SawMessage(w, kMsgEnterSizeMove));
    EXPECT_TRUE(SawMessage(w, kMsgExitSizeMove));
    EXPECT_TRUE(SawMessage(w, kMsgMove));
    EXPECT_FALSE(SawMessage(w, kMsgLButtonDown)) << "a caption press is not a client press";
    Log().clear();
    // A press below the band is a normal client press, so the move after it leaves the window
    // where it is.
    Click(w, Point{50, 100});
    MoveMouse(w, Point{80, 120});
    Pump();
    EXPECT_TRUE(SawMessage(w, kMsgLButtonDown));
    EXPECT_EQ(GetWindowRect(w), Rect::fromSize(210, 160, 300, 200))
        << "the client area does not drag";
}

// A double click needs both the class style and a second press soon enough. A gap of 100 qualifies
// and 1000 does not. The second press is one pixel away and still counts. A double click replaces
// the second button-down in the sequence.
TEST_F(InputTest, DoubleClicksNeedTheClassStyleAndAQuickSecondPress) {
    RegisterRecordingClass(L"Double", kClassDoubleClicks);
    RegisterRecordingClass(L"Single");
    struct Case {
        const wchar_t* className;
        std::uint32_t gap;
        bool expectDouble;
    };
    const Case kCases[] = {
        {L"Double", 100, true}, {L"Double", 1000, false}, {L"Single", 100, false}};
    for (const auto& c : kCases) {
        WindowHandle w = MakeWindow(c.className, Rect::fromSize(0, 0, 100, 100));
        Pump();
        Log().clear();
        const std::uint32_t t0 = 50000;
        PressButton(w, Point{10, 10}, Button::Left, t0);
        ReleaseButton(w, Point{10, 10}, Button::Left, t0 + 10);
        PressButton(w, Point{11, 10}, Button::Left, t0 + c.gap);
        ReleaseButton(w, Point{11, 10}, Button::Left, t0 + c.gap + 10);
        Pump();
        auto mouse = MessagesOf(w, kMsgLButtonDown, kMsgLButtonDoubleClick);
        std::vector<MessageId> expected = {
            kMsgLButtonDown, kMsgLButtonUp,
            c.expectDouble ? kMsgLButtonDoubleClick : kMsgLButtonDown, kMsgLButtonUp};
        EXPECT_EQ(mouse, expected)
            << "class " << (c.className[0] == L'D' ? "Double" : "Single") << ", gap " << c.gap;
        DestroyWindow(w);
    }
}

// Hover fires after the 20 given to TrackMouseEvent, reporting the pointer's client position (10,
// 10). Tracking ends at the first leave, so a later leave from the screen goes unreported until
// TrackMouseEvent is called again.
TEST_F(InputTest, HoverAndLeaveAreTrackedOnce) {
    RegisterRecordingClass(L"Tracked");
    WindowHandle a = MakeWindow(L"Tracked", Rect::fromSize(0, 0, 100, 100));
    WindowHandle b = MakeWindow(L"Tracked", Rect::fromSize(200, 0, 100, 100));
    Pump();
    MoveMouse(a, Point{10, 10});
    Pump();
    ASSERT_TRUE(TrackMouseEvent(a, kTrackHover | kTrackLeave, 20));
    ASSERT_TRUE(RunUntil([&] { return SawMessage(a, kMsgMouseHover); }));
    EXPECT_EQ(PointFromLParam(FirstOf(a, kMsgMouseHover)->lParam), (Point{10, 10}));
    EXPECT_FALSE(SawMessage(a, kMsgMouseLeave));
    MoveMouse(b, Point{5, 5});
    Pump();
    EXPECT_TRUE(SawMessage(a, kMsgMouseLeave)) << "moving onto another window leaves this one";
    Log().clear();
    MoveMouse(a, Point{5, 5});
    MouseLeavesScreen();
    Pump();
    EXPECT_FALSE(SawMessage(a, kMsgMouseLeave)) << "tracking ended with the first leave";
    TrackMouseEvent(a, kTrackLeave, kHoverDefault);
    MoveMouse(a, Point{6, 6});
    MouseLeavesScreen();
    Pump();
    EXPECT_TRUE(SawMessage(a, kMsgMouseLeave));
}

// Going from the client area into the caption ends leave tracking with exactly one leave. The
// moves there arrive as non-client moves.
TEST_F(InputTest, MovingFromTheClientAreaIntoTheCaptionEndsLeaveTracking) {
    RegisterRecordingClass(L"Banded");
    WindowHandle w = MakeWindow(L"Banded", Rect::fromSize(0, 0, 300, 200));
    AnswerWithACaptionBand();
    Pump();
    MoveMouse(w, Point{50, 100});
    Pump();
    ASSERT_TRUE(TrackMouseEvent(w, kTrackLeave, kHoverDefault));
    Log().clear();
    MoveMouse(w, Point{50, 10});
    MoveMouse(w, Point{60, 10});
    Pump();
    EXPECT_EQ(MessagesOf(w, kMsgMouseLeave, kMsgMouseLeave).size(), 1u)
        << "the caption is not the client area: one leave";
    EXPECT_TRUE(SawMessage(w, kMsgNcMouseMove));
    EXPECT_FALSE(SawMessage(w, kMsgMouseMove));

    // Tracking again in the client area, a move within it leaves nothing.
    MoveMouse(w, Point{50, 100});
    Pump();
    ASSERT_TRUE(TrackMouseEvent(w, kTrackLeave, kHoverDefault));
    Log().clear();
    MoveMouse(w, Point{70, 120});
    Pump();
    EXPECT_FALSE(SawMessage(w, kMsgMouseLeave));
}

// One pointer position tried on the shaped parent. `receiver` indexes the `receivers` array below.
struct PointerCase {
    const char* where;
    Point inParent;  // client point of the parent where the pointer moves
    int receiver;    // 0 the parent, 1 the plain child, -1 no window
    Point client;    // the point the receiver is told
};

// The parent is clipped to a rounded shape, and one child answers its hit test as transparent. A
// point at (20, 25) in the parent reaches the plain child at (10, 15). A point over the
// transparent child goes to the parent in the parent's own coordinates. The cut-off corner reaches
// no window at all.
TEST_F(InputTest, TheMouseGoesToTheWindowThatAnswersTheHitTestInsideTheShape) {
    RegisterRecordingClass(L"Routed");
    WindowHandle parent = MakeWindow(L"Routed", Rect::fromSize(0, 0, 200, 100));
    ASSERT_TRUE(SetWindowRegion(parent, Region::roundRect(Rect{0, 0, 201, 101}, 40, 40), false));
    WindowHandle plain =
        MakeWindow(L"Routed", Rect::fromSize(10, 10, 40, 40), kStyleChild | kStyleVisible, parent);
    WindowHandle seeThrough =
        MakeWindow(L"Routed", Rect::fromSize(100, 10, 40, 40), kStyleChild | kStyleVisible, parent);
    OnMessage() = [seeThrough](WindowHandle w, MessageId m, WParam, LParam, MessageResult& r) {
        if (m == kMsgNcHitTest && w == seeThrough) {
            r = kHitTransparent;
            return true;
        }
        return false;
    };
    Pump();
    const PointerCase cases[] = {
        {"over the plain child", Point{20, 25}, 1, Point{10, 15}},
        {"over the child that lets the mouse through", Point{110, 20}, 0, Point{110, 20}},
        {"over the parent alone", Point{150, 80}, 0, Point{150, 80}},
        {"in the corner the shape cuts off", Point{1, 1}, -1, Point{}},
    };
    const WindowHandle receivers[] = {parent, plain};
    for (const PointerCase& c : cases) {
        Log().clear();
        MoveMouse(parent, c.inParent);
        Pump();
        std::vector<std::pair<WindowHandle, Point>> moves;
        for (const Seen& seen : Log()) {
            if (seen.message == kMsgMouseMove) {
                moves.emplace_back(seen.window, PointFromLParam(seen.lParam));
            }
        }
        std::vector<std::pair<WindowHandle, Point>> expected;
        if (c.receiver >= 0) {
            expected.emplace_back(receivers[c.receiver], c.client);
        }
        EXPECT_EQ(moves, expected) << c.where;
        EXPECT_FALSE(SawMessage(seeThrough, kMsgMouseMove)) << c.where;
    }
}

// Window a takes capture on its own button-down and releases it on button-up. The release over b
// therefore goes to a. It carries b's point (10, 10) as screen (210, 10), in a's client
// coordinates.
TEST_F(InputTest, CaptureKeepsTheMouseWithTheWindowThatTookIt) {
    RegisterRecordingClass(L"Captor");
    WindowHandle a = MakeWindow(L"Captor", Rect::fromSize(0, 0, 100, 100));
    WindowHandle b = MakeWindow(L"Captor", Rect::fromSize(200, 0, 100, 100));
    OnMessage() = [&](WindowHandle w, MessageId m, WParam, LParam, MessageResult&) {
        if (w == a && m == kMsgLButtonDown) {
            SetCapture(a);
        }
        if (w == a && m == kMsgLButtonUp) {
            ReleaseCapture();
        }
        return false;
    };
    Pump();
    PressButton(a, Point{10, 10});
    Pump();
    Log().clear();
    MoveMouse(b, Point{10, 10});
    ReleaseButton(b, Point{10, 10});
    Pump();
    EXPECT_TRUE(MessagesOf(b, kMsgMouseFirst, kMsgMouseLast).empty());
    const Seen* up = FirstOf(a, kMsgLButtonUp);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(PointFromLParam(up->lParam), (Point{210, 10}))
        << "client coordinates of the capturing window";
    EXPECT_EQ(GetCapture(), WindowHandle::None);
    EXPECT_TRUE(SawMessage(a, kMsgCaptureChanged));
}

// SetFocus returns the window that had the focus. The kill message names the new focus, and the
// set message names the old one.
TEST_F(InputTest, FocusMovesWithKillAndSetFocusMessages) {
    RegisterRecordingClass(L"Focus");
    WindowHandle top = MakeWindow(L"Focus", Rect::fromSize(0, 0, 200, 200));
    WindowHandle child =
        MakeWindow(L"Focus", Rect::fromSize(10, 10, 50, 50), kStyleChild | kStyleVisible, top);
    Pump();
    Log().clear();
    EXPECT_EQ(SetFocus(child), top);
    EXPECT_EQ(FirstOf(top, kMsgKillFocus)->wParam, static_cast<WParam>(child));
    EXPECT_EQ(FirstOf(child, kMsgSetFocus)->wParam, static_cast<WParam>(top));
    TapKey('Q', u"q");
    Pump();
    EXPECT_TRUE(SawMessage(child, kMsgKeyDown)) << "keys go to the focus window";
    EXPECT_FALSE(SawMessage(top, kMsgKeyDown));
    ShowWindow(child, kShowHide);
    EXPECT_NE(GetFocus(), child) << "a hidden window loses the focus";
}

// The ten key messages are: Shift down, B down, its character, B down again as auto-repeat, its
// character, B up, Shift up, then down, the character '安' and up for kKeyPacket. GetKeyState reads
// negative while Shift is held and 0 after its release.
TEST_F(InputTest, KeysCarryVirtualCodesStateBitsAndCharacters) {
    RegisterRecordingClass(L"Keys");
    WindowHandle w = MakeWindow(L"Keys", Rect::fromSize(0, 0, 100, 100));
    bool shiftDownSeen = false;
    OnMessage() = [&](WindowHandle, MessageId m, WParam wp, LParam, MessageResult&) {
        if (m == kMsgKeyDown && wp == 'B') {
            shiftDownSeen = GetKeyState(kKeyShift) < 0;
        }
        return false;
    };
    Pump();
    Log().clear();
    PressKey(kKeyShift);
    PressKey('B', u"B");
    PressKey('B', u"B");
    ReleaseKey('B');
    ReleaseKey(kKeyShift);
    TapKey(kKeyPacket, u"安");
    Pump();
    std::vector<Seen> keys;
    for (const Seen& s : Log()) {
        if (s.window == w && s.message >= kMsgKeyFirst && s.message <= kMsgKeyLast) {
            keys.push_back(s);
        }
    }
    // Indexes below follow that order: [1] the first B press, [3] the repeat, [5] B up, [8] the
    // packet character.
    ASSERT_EQ(keys.size(), 10u);
    EXPECT_EQ(keys[1].message, kMsgKeyDown);
    EXPECT_EQ(keys[1].wParam, 'B');
    EXPECT_EQ(static_cast<std::uint32_t>(keys[1].lParam) & kKeyFlagWasDown, 0u) << "first press";
    EXPECT_EQ(keys[2].message, kMsgChar);
    EXPECT_EQ(keys[2].wParam, static_cast<WParam>(u'B'));
    EXPECT_NE(static_cast<std::uint32_t>(keys[3].lParam) & kKeyFlagWasDown, 0u) << "auto-repeat";
    EXPECT_EQ(keys[5].message, kMsgKeyUp);
    EXPECT_NE(static_cast<std::uint32_t>(keys[5].lParam) & kKeyFlagReleased, 0u);
    EXPECT_EQ(keys[8].message, kMsgChar);
    EXPECT_EQ(keys[8].wParam, static_cast<WParam>(u'安')) << "characters are UTF-16 units";
    EXPECT_TRUE(shiftDownSeen);
    EXPECT_EQ(GetKeyState(kKeyShift), 0);
}

// The window is at (50, 50), so client (10, 20) is screen (60, 70). The wheel delta is signed in
// wParam's high word. The wheel and context-menu points are screen coordinates.
TEST_F(InputTest, WheelAndRightClickAndCursorShapes) {
    RegisterRecordingClass(L"HandCursor", 0, CursorShape::Hand);
    WindowHandle w = MakeWindow(L"HandCursor", Rect::fromSize(50, 50, 100, 100));
    Pump();
    Log().clear();
    MoveMouse(w, Point{10, 20});
    Pump();
    EXPECT_EQ(GetCursorShape(), CursorShape::Hand) << "the class cursor over the client area";
    EXPECT_EQ(GetCursorPos(), (Point{60, 70}));
    TurnWheel(w, Point{10, 20}, -kWheelDelta);
    Click(w, Point{10, 20}, Button::Right);
    Pump();
    const Seen* wheel = FirstOf(w, kMsgMouseWheel);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(static_cast<std::int16_t>(HighWord(wheel->wParam)), -kWheelDelta);
    EXPECT_EQ(PointFromLParam(wheel->lParam), (Point{60, 70}))
        << "wheel positions are screen coordinates";
    EXPECT_TRUE(SawMessage(w, kMsgRButtonDown));
    const Seen* menu = FirstOf(w, kMsgContextMenu);
    ASSERT_NE(menu, nullptr) << "a right click asks for the context menu";
    EXPECT_EQ(PointFromLParam(menu->lParam), (Point{60, 70}));
}

// The window made last, b, starts active, and a click on a activates it. b's hook then answers
// mouse-activate with kMouseNoActivateAndEat. As a result a stays active, the press is dropped,
// and the release is still delivered.
TEST_F(InputTest, AClickActivatesAndMouseActivateCanRefuse) {
    RegisterRecordingClass(L"Activating");
    WindowHandle a = MakeWindow(L"Activating", Rect::fromSize(0, 0, 100, 100));
    WindowHandle b = MakeWindow(L"Activating", Rect::fromSize(200, 0, 100, 100));
    Pump();
    ASSERT_EQ(GetActiveWindow(), b);
    Click(a, Point{5, 5});
    Pump();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(LowWord(FirstOf(a, kMsgActivate)->wParam), kActivateActive);
    OnMessage() = [&](WindowHandle w, MessageId m, WParam, LParam, MessageResult& r) {
        if (w == b && m == kMsgMouseActivate) {
            r = kMouseNoActivateAndEat;
            return true;
        }
        return false;
    };
    Log().clear();
    Click(b, Point{5, 5});
    Pump();
    EXPECT_EQ(GetActiveWindow(), a) << "no activation";
    EXPECT_FALSE(SawMessage(b, kMsgLButtonDown)) << "and the press was eaten";
    EXPECT_TRUE(SawMessage(b, kMsgLButtonUp));
}

}  // namespace
