// Windows on the headless backend: creation and destruction in the Windows
// order, properties, placement, show states, regions, icons and painting.

#include "HeadlessUi.h"

namespace {

using namespace platform::ui;
using quibex::test::HeadlessUi;

// HeadlessUi supplies recording classes, the message log, the OnMessage hook and MakeWindow.
class WindowTest : public HeadlessUi {};

TEST_F(WindowTest, CreationSendsItsMessagesInOrderWithTheCreationParameter) {
    RegisterRecordingClass(L"Created");
    int parameter = 7;
    const CreateParams* seenParams = nullptr;
    void* seenParameter = nullptr;
    // The hook sees each message to recording windows; returning false leaves the message to
    // default handling, and at kMsgNcCreate the lParam points to the CreateParams.
    OnMessage() = [&](WindowHandle, MessageId m, WParam, LParam l, MessageResult&) {
        if (m == kMsgNcCreate) {
            seenParams = reinterpret_cast<const CreateParams*>(l);
            seenParameter = seenParams->createParam;
        }
        return false;
    };
    // The last argument, &parameter, is the creation parameter that must come back in
    // CreateParams.
    WindowHandle w = MakeWindow(L"created", Rect::fromSize(100, 100, 300, 200),
                                kStylePopup | kStyleVisible, WindowHandle::None, 0, &parameter);
    ASSERT_NE(w, WindowHandle::None);
    EXPECT_EQ(seenParameter, &parameter) << "the creation parameter reaches kMsgNcCreate";
    auto order = MessagesOf(w);
    // Only the first seven messages are fixed; activation messages may follow them.
    std::vector<MessageId> expectedStart = {kMsgGetMinMaxInfo, kMsgNcCreate, kMsgNcCalcSize,
                                            kMsgCreate,        kMsgSize,     kMsgMove,
                                            kMsgShowWindow};
    ASSERT_GE(order.size(), expectedStart.size());
    EXPECT_EQ(std::vector<MessageId>(order.begin(), order.begin() + 7), expectedStart);
    EXPECT_TRUE(SawMessage(w, kMsgActivate)) << "a visible top-level window is activated";
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    const auto* size = FirstOf(w, kMsgSize);
    // The size message packs the client width and height into lParam, here the 300 by 200 the
    // window was created with.
    EXPECT_EQ(PointFromLParam(size->lParam), (Point{300, 200}));
    // Registered as "Created" but created as "created": the lookup ignores case and the name comes
    // back as registered.
    EXPECT_EQ(GetWindowClassName(w), L"Created") << "class names ignore case when looked up";
}

TEST_F(WindowTest, CloseDestroysOwnedWindowsFirstThenParentBeforeChildren) {
    RegisterRecordingClass(L"Family");
    WindowHandle owner = MakeWindow(L"Family", Rect::fromSize(0, 0, 200, 200));
    WindowHandle child =
        MakeWindow(L"Family", Rect::fromSize(10, 10, 50, 50), kStyleChild | kStyleVisible, owner);
    WindowHandle owned =
        MakeWindow(L"Family", Rect::fromSize(300, 0, 100, 100), kStylePopup | kStyleVisible, owner);
    ASSERT_EQ(GetOwnerWindow(owned), owner);
    ASSERT_EQ(GetParentWindow(child), owner);
    // Clearing the log keeps only the messages caused by closing.
    Log().clear();
    SendMessage(owner, kMsgClose, 0, 0);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(owned));
    std::vector<std::pair<WindowHandle, MessageId>> ends;
    for (const auto& s : Log()) {
        if (s.message == kMsgDestroy || s.message == kMsgNcDestroy || s.message == kMsgClose) {
            ends.emplace_back(s.window, s.message);
        }
    }
    // Closing the owner destroys its owned popup completely first; then the owner gets kMsgDestroy
    // before its child, the child finishes with kMsgNcDestroy, and the owner's kMsgNcDestroy comes
    // last.
    std::vector<std::pair<WindowHandle, MessageId>> expected = {
        {owner, kMsgClose},   {owned, kMsgDestroy},   {owned, kMsgNcDestroy}, {owner, kMsgDestroy},
        {child, kMsgDestroy}, {child, kMsgNcDestroy}, {owner, kMsgNcDestroy},
    };
    EXPECT_EQ(ends, expected);
    // DestroyWindow returns false for a handle that is already gone.
    EXPECT_FALSE(DestroyWindow(owner)) << "a destroyed window cannot be destroyed again";
}

TEST_F(WindowTest, CreationFailsWhenTheProcedureRefuses) {
    RegisterRecordingClass(L"Refusing");
    // Handling kMsgCreate with a result of -1 refuses creation, so MakeWindow returns None.
    OnMessage() = [](WindowHandle, MessageId m, WParam, LParam, MessageResult& r) {
        if (m == kMsgCreate) {
            r = -1;
            return true;
        }
        return false;
    };
    WindowHandle w = MakeWindow(L"Refusing", Rect::fromSize(0, 0, 10, 10));
    EXPECT_EQ(w, WindowHandle::None);
    // An unknown class fails, and so does a child style whose parent handle is not a window.
    EXPECT_EQ(MakeWindow(L"NoSuchClass", Rect::fromSize(0, 0, 10, 10)), WindowHandle::None);
    EXPECT_EQ(
        MakeWindow(L"Refusing", Rect::fromSize(0, 0, 10, 10), kStyleChild, WindowHandle{12345}),
        WindowHandle::None)
        << "a child needs a parent";
}

struct DefaultPlacementCase {
    const char* what;
    std::uint32_t style;
    bool withParent;
    Rect expected;   // work-area relative for a top-level window, parent client for a child
    Point sizeTold;  // by kMsgSize
};

TEST_F(WindowTest, DefaultPlacesPutAWindowInsideTheWorkAreaAndAChildAtItsParentsOrigin) {
    RegisterRecordingClass(L"Placeless");
    const DefaultPlacementCase cases[] = {
        {"top-level", kStylePopup | kStyleVisible, false, Rect::fromSize(64, 64, 640, 480),
         Point{640, 480}},
        {"child", kStyleChild | kStyleVisible, true, Rect{}, Point{0, 0}},
    };
    WindowHandle parent = MakeWindow(L"Placeless", Rect::fromSize(100, 100, 300, 200));
    const Rect work = GetMonitorInfoForWindow(parent).workArea;
    // The work area must hold the default rectangle with its 64-pixel offset, or the expected
    // values would not apply.
    ASSERT_GE(work.width(), 640 + 64);
    ASSERT_GE(work.height(), 480 + 64);
    for (const DefaultPlacementCase& c : cases) {
        Log().clear();
        WindowHandle w =
            CreateWindowEx(0, L"Placeless", L"", c.style, kUseDefault, kUseDefault, kUseDefault,
                           kUseDefault, c.withParent ? parent : WindowHandle::None, 0, nullptr);
        ASSERT_NE(w, WindowHandle::None) << c.what;
        Made().push_back(w);
        const Rect placed =
            c.withParent ? c.expected.offsetBy(100, 100) : c.expected.offsetBy(work.left, work.top);
        EXPECT_EQ(GetWindowRect(w), placed) << c.what;
        const auto* size = FirstOf(w, kMsgSize);
        ASSERT_NE(size, nullptr) << c.what;
        EXPECT_EQ(PointFromLParam(size->lParam), c.sizeTold) << c.what;
    }
}

TEST_F(WindowTest, AClickThroughOwnedWindowStartsRightBehindItsOwner) {
    RegisterRecordingClass(L"Stacked");
    WindowHandle owner = MakeWindow(L"Stacked", Rect::fromSize(0, 0, 100, 100));
    WindowHandle other = MakeWindow(L"Stacked", Rect::fromSize(200, 0, 100, 100));
    WindowHandle shadow =
        MakeWindow(L"Stacked", Rect::fromSize(0, 0, 120, 120), kStylePopup | kStyleVisible, owner,
                   kExStyleLayered | kExStyleTransparent | kExStyleNoActivate);
    WindowHandle owned =
        MakeWindow(L"Stacked", Rect::fromSize(10, 10, 50, 50), kStylePopup | kStyleVisible, owner);
    std::vector<WindowHandle> order;
    for (WindowHandle h : GetTopLevelWindows()) {
        if (h == owner || h == other || h == shadow || h == owned) {
            order.push_back(h);
        }
    }
    // Front first: the owned popup created last goes to the front, while the click-through layered
    // shadow sits right behind its owner even though it was created after the other window.
    EXPECT_EQ(order, (std::vector<WindowHandle>{owned, other, owner, shadow}))
        << "front first: a plain owned window comes to the front, the shadow behind its owner";
}

TEST_F(WindowTest, ClassesRegisterOnceIgnoringCase) {
    RegisterRecordingClass(L"Once");
    WindowClass again;
    again.name = L"ONCE";
    again.procedure = &DefWindowProc;
    // "ONCE" clashes with "Once" because names ignore case.
    EXPECT_EQ(RegisterWindowClass(again), RegisterResult::AlreadyExists);
    again.procedure = nullptr;
    // A null procedure gives Invalid even though the name is taken, so validity is checked before
    // duplication.
    EXPECT_EQ(RegisterWindowClass(again), RegisterResult::Invalid);
    WindowClass info;
    // The edit class is found without being registered by the test.
    ASSERT_TRUE(GetWindowClassInfo(L"edit", info)) << "the edit class is built in";
    EXPECT_NE(info.procedure, nullptr);
    EXPECT_FALSE(GetWindowClassInfo(L"none such", info));
}

TEST_F(WindowTest, TheDefaultProcedureKeepsTheTitleWithinTheCallersBuffer) {
    RegisterRecordingClass(L"Titled");
    WindowHandle w = MakeWindow(L"Titled", Rect::fromSize(0, 0, 100, 100));
    ASSERT_TRUE(SetWindowText(w, L"Quibex 安装程序"));
    EXPECT_EQ(GetWindowText(w), L"Quibex 安装程序");
    struct BufferCase {
        WParam capacity;
        MessageResult copied;
        std::wstring text;
    };
    // Capacity counts the terminator: 5 copies 4 characters and returns 4, 1 copies only the
    // terminator and returns 0, and 64 copies all 11 characters.
    const BufferCase cases[] = {{5, 4, L"Quib"}, {1, 0, L""}, {64, 11, L"Quibex 安装程序"}};
    for (const BufferCase& c : cases) {
        std::wstring buffer(c.capacity, L'#');
        EXPECT_EQ(SendMessage(w, kMsgGetText, c.capacity, reinterpret_cast<LParam>(buffer.data())),
                  c.copied)
            << "capacity " << c.capacity;
        // Reading through c_str stops at the terminator the procedure wrote, so the '#' filler
        // after it does not count.
        EXPECT_EQ(std::wstring(buffer.c_str()), c.text) << "capacity " << c.capacity;
    }
    // Zero capacity with a null buffer copies nothing and returns 0.
    EXPECT_EQ(SendMessage(w, kMsgGetText, 0, 0), 0) << "no buffer, nothing copied";
}

TEST_F(WindowTest, ADoubleClickOnTheCaptionMaximisesOnlyWithAMaximiseBox) {
    RegisterRecordingClass(L"Boxed");
    struct BoxCase {
        std::uint32_t style;
        bool zoomedAfterOne;
    };
    const BoxCase cases[] = {{kStylePopup | kStyleVisible | kStyleMaximizeBox, true},
                             {kStylePopup | kStyleVisible, false}};
    for (const BoxCase& c : cases) {
        WindowHandle w = MakeWindow(L"Boxed", Rect::fromSize(10, 10, 100, 100), c.style);
        // wParam carries the hit-test code, here the caption.
        SendMessage(w, kMsgNcLButtonDoubleClick, static_cast<WParam>(kHitCaption), 0);
        EXPECT_EQ(IsZoomed(w), c.zoomedAfterOne) << "maximise box " << c.zoomedAfterOne;
        SendMessage(w, kMsgNcLButtonDoubleClick, static_cast<WParam>(kHitCaption), 0);
        EXPECT_FALSE(IsZoomed(w)) << "a second double click restores";
        // In both cases the window ends at its original rectangle after the second double click.
        EXPECT_EQ(GetWindowRect(w), Rect::fromSize(10, 10, 100, 100));
        DestroyWindow(w);
    }
}

TEST_F(WindowTest, AChildLeavesTheWheelAndTheContextMenuToItsParent) {
    RegisterRecordingClass(L"Nested");
    WindowHandle parent = MakeWindow(L"Nested", Rect::fromSize(0, 0, 100, 100));
    WindowHandle child =
        MakeWindow(L"Nested", Rect::fromSize(10, 10, 20, 20), kStyleChild | kStyleVisible, parent);
    // Each message sent to the child must reach the parent with the same wParam (7) and lParam
    // (9).
    for (MessageId message : {kMsgMouseWheel, kMsgContextMenu}) {
        Log().clear();
        SendMessage(child, message, 7, 9);
        const auto* passed = FirstOf(parent, message);
        ASSERT_NE(passed, nullptr) << "message " << message;
        EXPECT_EQ(passed->wParam, 7u) << "message " << message;
        EXPECT_EQ(passed->lParam, 9) << "message " << message;
    }
}

// gPrevious holds the procedure that SetWindowProc replaced, and gSubclassCalls counts the
// messages the subclass handled itself.
MessageResult SubclassProc(WindowHandle w, MessageId m, WParam wp, LParam lp);
WindowProc gPrevious = nullptr;
int gSubclassCalls = 0;

MessageResult SubclassProc(WindowHandle w, MessageId m, WParam wp, LParam lp) {
    if (m == kMsgUser + 1) {
        ++gSubclassCalls;
        // Adds 100 to what the previous procedure returns; with the hook answering 5 the caller
        // gets 105.
        return CallWindowProc(gPrevious, w, m, wp, lp) + 100;
    }
    return CallWindowProc(gPrevious, w, m, wp, lp);
}

TEST_F(WindowTest, PropertiesStylesUserDataAndSubclassing) {
    RegisterRecordingClass(L"Props");
    WindowHandle w = MakeWindow(L"Props", Rect::fromSize(0, 0, 100, 100),
                                kStyleOverlappedWindow | kStyleVisible);
    EXPECT_EQ(GetWindowStyle(w) & kStyleCaption, kStyleCaption);
    // Clears the bits of that mask; the check after it expects visibility to remain set.
    SetWindowStyle(w, GetWindowStyle(w) & ~0x00C10000u);
    EXPECT_EQ(GetWindowStyle(w) & 0x00C10000u, 0u) << "caption and maximise box cleared";
    EXPECT_NE(GetWindowStyle(w) & kStyleVisible, 0u)
        << "visibility is not changed through the style";
    SetWindowExStyle(w, kExStyleTopmost);
    EXPECT_EQ(GetWindowExStyle(w), kExStyleTopmost);
    // SetWindowUserData returns the previous value, 0 for a new window.
    EXPECT_EQ(SetWindowUserData(w, 1234), 0);
    EXPECT_EQ(GetWindowUserData(w), 1234);
    OnMessage() = [](WindowHandle, MessageId m, WParam, LParam, MessageResult& r) {
        if (m == kMsgUser + 1) {
            r = 5;
            return true;
        }
        return false;
    };
    // The hook is set before subclassing, so the previous procedure answers kMsgUser + 1 with 5.
    gPrevious = SetWindowProc(w, &SubclassProc);
    ASSERT_NE(gPrevious, nullptr);
    EXPECT_EQ(SendMessage(w, kMsgUser + 1, 0, 0), 105) << "the previous procedure stays callable";
    EXPECT_EQ(gSubclassCalls, 1);
    EXPECT_EQ(GetWindowProc(w), &SubclassProc);
    EXPECT_TRUE(SetWindowText(w, L"安装 Quibex"));
    EXPECT_EQ(GetWindowText(w), L"安装 Quibex");
}

TEST_F(WindowTest, MinimiseMaximiseAndRestoreTellTheProcedure) {
    RegisterRecordingClass(L"States");
    WindowHandle w = MakeWindow(L"States", Rect::fromSize(100, 50, 600, 400));
    MonitorInfo monitor = GetMonitorInfoForWindow(w);
    // Under the headless backend the work area is the whole screen.
    EXPECT_EQ(monitor.workArea.size(), headless::ScreenSize());
    Log().clear();
    ShowWindow(w, kShowMaximized);
    EXPECT_TRUE(IsZoomed(w));
    EXPECT_TRUE(SawMessage(w, kMsgGetMinMaxInfo));
    // Maximising consults kMsgGetMinMaxInfo and fills the work area, and the size message carries
    // kSizeMaximized.
    EXPECT_EQ(GetWindowRect(w), monitor.workArea);
    const auto* size = FirstOf(w, kMsgSize);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->wParam, kSizeMaximized);
    ShowWindow(w, kShowRestore);
    EXPECT_FALSE(IsZoomed(w));
    // Restoring brings back the rectangle from before maximising.
    EXPECT_EQ(GetWindowRect(w), Rect::fromSize(100, 50, 600, 400));
    Log().clear();
    ShowWindow(w, kShowMinimize);
    EXPECT_TRUE(IsIconic(w));
    ASSERT_NE(FirstOf(w, kMsgSize), nullptr);
    EXPECT_EQ(FirstOf(w, kMsgSize)->wParam, kSizeMinimized);
    // Minimising takes activation away from the window.
    EXPECT_NE(GetActiveWindow(), w) << "a minimised window is not active";
    ShowWindow(w, kShowRestore);
    EXPECT_FALSE(IsIconic(w));
    // Returns true here, with the window visible before the call.
    EXPECT_TRUE(ShowWindow(w, kShowHide));
    EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(WindowTest, PlacementMovesAndSizesWithRectanglesInBothSystems) {
    RegisterRecordingClass(L"Placed");
    WindowHandle w = MakeWindow(L"Placed", Rect::fromSize(100, 100, 400, 300));
    WindowHandle child =
        MakeWindow(L"Placed", Rect::fromSize(20, 30, 50, 40), kStyleChild | kStyleVisible, w);
    Log().clear();
    // Arguments are x, y, width, height; kPosNoZOrder and kPosNoActivate leave stacking and
    // activation alone.
    ASSERT_TRUE(SetWindowPos(w, kInsertTop, 200, 150, 500, 350, kPosNoZOrder | kPosNoActivate));
    EXPECT_EQ(GetWindowRect(w), Rect::fromSize(200, 150, 500, 350));
    EXPECT_EQ(GetClientRect(w), (Rect{0, 0, 500, 350}));
    EXPECT_EQ(PointFromLParam(FirstOf(w, kMsgMove)->lParam), (Point{200, 150}));
    EXPECT_EQ(PointFromLParam(FirstOf(w, kMsgSize)->lParam), (Point{500, 350}));
    // The child at (20, 30) in the parent's client area moves with it to (220, 180).
    EXPECT_EQ(GetWindowRect(child), Rect::fromSize(220, 180, 50, 40))
        << "a child moves with its parent";
    // Client (1, 2) of the child is screen (221, 182); screen (210, 160) is client (10, 10) of the
    // parent.
    EXPECT_EQ(ClientToScreen(child, Point{1, 2}), (Point{221, 182}));
    EXPECT_EQ(ScreenToClient(w, Point{210, 160}), (Point{10, 10}));
    // A point inside the child hits the child; one in the parent outside the child hits the
    // parent.
    EXPECT_EQ(WindowFromPoint(Point{225, 185}), child);
    EXPECT_EQ(WindowFromPoint(Point{205, 155}), w);
    Log().clear();
    SetWindowPos(w, kInsertTop, 0, 0, 0, 0,
                 kPosNoMove | kPosNoSize | kPosNoZOrder | kPosNoActivate);
    // With both kPosNoMove and kPosNoSize nothing changes, so no move message is sent.
    EXPECT_FALSE(SawMessage(w, kMsgMove)) << "nothing changed, nothing is said";
}

TEST_F(WindowTest, RegionsShapeTheWindowForPicturesAndTheMouse) {
    RegisterRecordingClass(L"Shaped");
    WindowHandle w = MakeWindow(L"Shaped", Rect::fromSize(10, 10, 200, 100));
    // A 201 by 101 request gives a region exactly 200 by 100, the window's size; true asks for a
    // redraw, which Pump carries out.
    ASSERT_TRUE(SetWindowRegion(w, Region::roundRect(Rect{0, 0, 201, 101}, 20, 20), true));
    Pump();
    Region back;
    EXPECT_EQ(GetWindowRegion(w, back), RegionKind::Complex);
    Surface pixels;
    ASSERT_TRUE(headless::CaptureWindow(w, pixels));
    // A captured pixel outside the region stays 0, fully transparent, while inside the class
    // background paints opaque white.
    EXPECT_EQ(pixels.pixel(0, 0), 0u) << "the corner outside the region is clear";
    EXPECT_EQ(pixels.pixel(100, 50), 0xFFFFFFFFu) << "inside, the class background was painted";
    // Screen (10, 10) is the window's top-left corner pixel, cut away by the region; (110, 60) is
    // client (100, 50), well inside.
    EXPECT_EQ(WindowFromPoint(Point{10, 10}), WindowHandle::None)
        << "the mouse passes the cut corner";
    EXPECT_EQ(WindowFromPoint(Point{110, 60}), w);
    // nullopt removes the region, after which GetWindowRegion reports Error.
    ASSERT_TRUE(SetWindowRegion(w, std::nullopt, true));
    EXPECT_EQ(GetWindowRegion(w, back), RegionKind::Error);
}

TEST_F(WindowTest, IconsComeFromRgbaPixels) {
    RegisterRecordingClass(L"Iconic");
    WindowHandle w = MakeWindow(L"Iconic", Rect::fromSize(0, 0, 10, 10));
    std::vector<std::uint8_t> rgba(16 * 16 * 4, 0);
    // Bytes run R, G, B, A, so the first pixel is red 255 with alpha 255, which reads back as
    // 0xFFFF0000.
    rgba[0] = 255;
    rgba[3] = 255;
    ASSERT_TRUE(SetWindowIcon(w, IconSize::Big, rgba.data(), 16, 16));
    Surface icon = GetWindowIcon(w, IconSize::Big);
    EXPECT_EQ(icon.size(), (Size{16, 16}));
    EXPECT_EQ(icon.pixel(0, 0), 0xFFFF0000u);
    // Only the big icon was set, so the small one stays empty; null pixel data is refused.
    EXPECT_TRUE(GetWindowIcon(w, IconSize::Small).isEmpty());
    EXPECT_FALSE(SetWindowIcon(w, IconSize::Small, nullptr, 16, 16));
}

TEST_F(WindowTest, PaintingReachesTheWindowPixelsAndChildrenStayOnTop) {
    RegisterRecordingClass(L"Painted");
    // The paint handler fills the client area red for a top-level window and blue for a child, so
    // the captures show who painted where.
    OnMessage() = [](WindowHandle w, MessageId m, WParam, LParam, MessageResult& r) {
        if (m == kMsgPaint) {
            PaintStruct ps;
            DeviceContext* dc = BeginPaint(w, ps);
            bool isChild = GetParentWindow(w) != WindowHandle::None;
            dc->fillRect(GetClientRect(w), isChild ? Color::rgb(0, 0, 255) : Color::rgb(255, 0, 0));
            EndPaint(w, ps);
            r = 0;
            return true;
        }
        return false;
    };
    WindowHandle w = MakeWindow(L"Painted", Rect::fromSize(0, 0, 100, 100),
                                kStylePopup | kStyleVisible | kStyleClipChildren);
    WindowHandle child =
        MakeWindow(L"Painted", Rect::fromSize(10, 10, 20, 20), kStyleChild | kStyleVisible, w);
    ASSERT_NE(child, WindowHandle::None);
    // Posted before pumping, so the queue shows posted messages handled before painting.
    PostMessage(w, kMsgUser, 0, 0);
    Pump();
    auto order = MessagesOf(w);
    auto user = std::find(order.begin(), order.end(), kMsgUser);
    auto paint = std::find(order.begin(), order.end(), kMsgPaint);
    ASSERT_NE(paint, order.end());
    EXPECT_LT(user - order.begin(), paint - order.begin())
        << "posted messages come before painting";
    Surface pixels;
    ASSERT_TRUE(headless::CaptureWindow(w, pixels));
    // (5, 5) is parent only; (15, 15) lies in the child at 10..30, drawn over the parent.
    EXPECT_EQ(pixels.pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(pixels.pixel(15, 15), 0xFF0000FFu) << "the child is painted over its parent";
    Log().clear();
    Rect part{50, 50, 60, 60};
    // Invalidates only 50..60 without erasing; the update rectangle must equal it, UpdateWindow
    // paints it at once, and the child at 10..30 gets no paint.
    InvalidateRect(w, &part, false);
    Rect update;
    EXPECT_TRUE(GetUpdateRect(w, update));
    EXPECT_EQ(update, part);
    UpdateWindow(w);
    EXPECT_TRUE(SawMessage(w, kMsgPaint));
    EXPECT_FALSE(SawMessage(child, kMsgPaint)) << "an area away from the child leaves it alone";
    // After painting, no update area remains.
    EXPECT_FALSE(GetUpdateRect(w, update));
}

// A child that stood partly outside its parent is cut; when the parent
// grows, the part now inside must be painted too, not left blank.
TEST_F(WindowTest, AChildUncoveredByItsGrowingParentIsPaintedWhole) {
    RegisterRecordingClass(L"Growing");
    OnMessage() = [](WindowHandle w, MessageId m, WParam, LParam, MessageResult& r) {
        if (m == kMsgPaint) {
            PaintStruct ps;
            DeviceContext* dc = BeginPaint(w, ps);
            bool isChild = GetParentWindow(w) != WindowHandle::None;
            dc->fillRect(GetClientRect(w), isChild ? Color::rgb(0, 0, 255) : Color::rgb(255, 0, 0));
            EndPaint(w, ps);
            r = 0;
            return true;
        }
        return false;
    };
    struct GrowCase {
        const char* how;
        std::function<void(WindowHandle)> grow;
    };
    // The parent grows once by MoveWindow to 200 by 200 and once by maximising to the work area.
    const GrowCase cases[] = {
        {"sized", [](WindowHandle w) { MoveWindow(w, 0, 0, 200, 200, true); }},
        {"maximised", [](WindowHandle w) { ShowWindow(w, kShowMaximized); }},
    };
    for (const GrowCase& c : cases) {
        WindowHandle w = MakeWindow(L"Growing", Rect::fromSize(0, 0, 100, 100),
                                    kStylePopup | kStyleVisible | kStyleClipChildren);
        WindowHandle child =
            MakeWindow(L"Growing", Rect::fromSize(80, 80, 40, 40), kStyleChild | kStyleVisible, w);
        ASSERT_NE(child, WindowHandle::None);
        Pump();
        c.grow(w);
        Pump();
        Surface pixels;
        ASSERT_TRUE(headless::CaptureWindow(w, pixels)) << c.how;
        // (90, 90) was visible before; (110, 110) is the child's part the parent just uncovered;
        // (150, 150) lies outside the child.
        EXPECT_EQ(pixels.pixel(90, 90), 0xFF0000FFu) << c.how << ": the child's part shown before";
        EXPECT_EQ(pixels.pixel(110, 110), 0xFF0000FFu)
            << c.how << ": the child's part the parent uncovered";
        EXPECT_EQ(pixels.pixel(150, 150), 0xFFFF0000u) << c.how << ": the parent's new area";
        DestroyWindow(w);
    }
}

TEST_F(WindowTest, LayeredWindowsShowTheirOwnPixelsOverWhatIsBehind) {
    RegisterRecordingClass(L"Behind");
    RegisterRecordingClass(L"Layer");
    WindowHandle back = MakeWindow(L"Behind", Rect::fromSize(0, 0, 50, 50));
    WindowHandle layer =
        MakeWindow(L"Layer", Rect::fromSize(0, 0, 10, 10), kStylePopup | kStyleVisible, back,
                   kExStyleLayered | kExStyleTransparent | kExStyleNoActivate);
    Pump();
    // 0x40000000 is alpha 0x40 with black colour, a quarter-opaque black.
    Surface shadow(20, 20, RowOrder::BottomUp);
    shadow.clear(0x40000000);  // black at a quarter
    // The update also moves and sizes the window to (30, 30) by 20 by 20 from the surface.
    ASSERT_TRUE(UpdateLayeredWindow(layer, Point{30, 30}, Size{20, 20}, shadow, Point{0, 0},
                                    BlendFunction{255, true}));
    EXPECT_EQ(GetWindowRect(layer), Rect::fromSize(30, 30, 20, 20));
    // Raises the layer to the top without moving, sizing or activating it.
    SetWindowPos(layer, kInsertTop, 0, 0, 0, 0, kPosNoMove | kPosNoSize | kPosNoActivate);
    Pump();
    Surface screen;
    // The screen is captured over an opaque black background, seen wherever no window lies.
    ASSERT_TRUE(headless::CaptureScreen(screen, 0xFF000000));
    EXPECT_EQ(screen.pixel(10, 10), 0xFFFFFFFFu) << "the window behind, white";
    // White under quarter black keeps 255 × (255 - 64) / 255 = 191, i.e. 0xBF, in each channel.
    std::uint32_t expected = 0xFF000000u | (0xBF << 16) | (0xBF << 8) | 0xBF;
    EXPECT_EQ(screen.pixel(40, 40), expected) << "quarter black over white";
    // (55, 55) lies outside both the back window (0..50) and the layer (30..50), so the background
    // shows.
    EXPECT_EQ(screen.pixel(55, 55), 0xFF000000u) << "the screen background";
    // kExStyleTransparent makes hit testing skip the layer and find the window behind.
    EXPECT_EQ(WindowFromPoint(Point{40, 40}), back) << "clicks pass through a click-through layer";
    // back lacks kExStyleLayered, so the update is refused.
    EXPECT_FALSE(
        UpdateLayeredWindow(back, std::nullopt, std::nullopt, shadow, Point{0, 0}, BlendFunction{}))
        << "only layered windows take a layered update";
}

}  // namespace
