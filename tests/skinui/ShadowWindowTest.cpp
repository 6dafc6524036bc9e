// The shadow window over a real headless window: created layered,
// click-through and owned; it follows moves, sizes, hiding and maximising;
// its centre stays clear; clicks on it reach what lies below; a second
// shadow is refused and a shadow that dies first leaves the window sound.

#include <gtest/gtest.h>

#include <memory>

#include "HeadlessUi.h"
#include "platform/ui/Headless.h"
#include "skinui/WndShadow.h"

namespace {

using namespace platform::ui;
using quibex::test::HeadlessUi;

// A user message nothing else sends; counting it shows how many times the window's own procedure
// ran.
constexpr MessageId kProbe = kMsgUser + 77;
// 300×200 at screen position 200,150; the shadow rectangles below are derived from these numbers.
const Rect kWindow = Rect::fromSize(200, 150, 300, 200);

// Each test gets a recording window class, an initialised shadow subsystem, and below_, a large
// window at the screen origin. below_ receives whatever passes through a shadow.
class ShadowWindowTest : public HeadlessUi {
protected:
    void SetUp() override {
        HeadlessUi::SetUp();
        RegisterRecordingClass(L"ShadowTestWnd");
        // Initialize must succeed before any CWndShadow::Create in the tests.
        ASSERT_TRUE(CWndShadow::Initialize(0));
        below_ = MakeWindow(L"ShadowTestWnd", Rect{0, 0, 1000, 700});
        ASSERT_NE(below_, WindowHandle::None);
    }

    // A visible window with round corners, like every installer window.
    WindowHandle MakeRoundWindow(std::uint32_t style = kStylePopup | kStyleVisible) {
        WindowHandle w = MakeWindow(L"ShadowTestWnd", kWindow, style);
        // The region rectangle is one pixel larger than the window (301×201), as in the pixel
        // tests' RoundWindow helper.
        SetWindowRegion(w, Region::roundRect(Rect{0, 0, 301, 201}, 4, 4), true);
        return w;
    }

    // The skins' settings.
    static void ConfigureLikeTheSkins(CWndShadow& shadow) {
        // Each setter returns true only for an in-range value; see kSetterCases for the limits.
        EXPECT_TRUE(shadow.SetSize(6));
        EXPECT_TRUE(shadow.SetSharpness(10));
        EXPECT_TRUE(shadow.SetDarkness(20));
        EXPECT_TRUE(shadow.SetPosition(1, 1));
        EXPECT_TRUE(shadow.SetColor(0x26003B76));
    }

    // Captures the whole window and returns the top byte (alpha) of one pixel in client
    // coordinates.
    static std::uint32_t AlphaAt(WindowHandle window, Point client) {
        Surface pixels;
        EXPECT_TRUE(headless::CaptureWindow(window, pixels));
        return pixels.pixel(client.x, client.y) >> 24;
    }

    WindowHandle below_ = WindowHandle::None;
};

TEST_F(ShadowWindowTest, ALayeredClickThroughWindowOwnedByTheRealOneSurroundsIt) {
    WindowHandle real = MakeRoundWindow();
    CWndShadow shadow;
    ASSERT_TRUE(shadow.Create(real));
    ConfigureLikeTheSkins(shadow);
    Pump();
    WindowHandle w = shadow.GetShadowWindow();
    ASSERT_TRUE(IsWindow(w));
    EXPECT_EQ(GetWindowClassName(w), L"SkinShadowWnd");
    EXPECT_EQ(GetWindowExStyle(w) & (kExStyleLayered | kExStyleTransparent),
              kExStyleLayered | kExStyleTransparent);
    EXPECT_EQ(GetOwnerWindow(w), real);
    EXPECT_TRUE(IsWindowVisible(w));
    // A visible owner gives all three flags; hiding it leaves only kStatusEnabled.
    EXPECT_EQ(shadow.GetStatus(), CWndShadow::kStatusEnabled | CWndShadow::kStatusVisible |
                                      CWndShadow::kStatusParentVisible);
    // Window position + offset - size, window size + 2 x size.
    EXPECT_EQ(GetWindowRect(w), Rect::fromSize(195, 145, 312, 212));
    // Behind the window the shadow is clear; right of it the rim shows.
    EXPECT_EQ(AlphaAt(w, {5 + 150, 5 + 100}), 0u);
    // Column 305 is the first past the window's right edge. The blurred edge lies 4 pixels inside,
    // so alpha = truncate(20 × (1 − 4/11)) = 12. At column 311 it is truncate(20 × (1 − 10/11)) =
    // 1.
    EXPECT_EQ(AlphaAt(w, {5 + 300, 5 + 100}), 12u);
    EXPECT_EQ(AlphaAt(w, {5 + 306, 5 + 100}), 1u);
}

TEST_F(ShadowWindowTest, ClicksOnTheShadowReachTheWindowBelow) {
    WindowHandle real = MakeRoundWindow();
    CWndShadow shadow;
    ASSERT_TRUE(shadow.Create(real));
    ConfigureLikeTheSkins(shadow);
    Pump();
    // Two columns past the window's edge: truncate(20 × (1 − 6/11)) = 9, visible on the rim.
    const Point onRim{5 + 302, 5 + 100};
    ASSERT_GT(AlphaAt(shadow.GetShadowWindow(), onRim), 0u);
    EXPECT_EQ(WindowFromPoint(ClientToScreen(shadow.GetShadowWindow(), onRim)), below_);
    Log().clear();
    ASSERT_TRUE(headless::Click(shadow.GetShadowWindow(), onRim));
    Pump();
    const quibex::test::Seen* down = FirstOf(below_, kMsgLButtonDown);
    ASSERT_NE(down, nullptr) << "the press went to the window below the shadow";
    // The shadow's client origin is at screen 195,145, so client point 307,105 is screen 502,250.
    // below_ starts at the screen origin, so that is also its own coordinate.
    EXPECT_EQ(PointFromLParam(down->lParam), (Point{502, 250}));
    EXPECT_FALSE(SawMessage(real, kMsgLButtonDown));
}

TEST_F(ShadowWindowTest, FollowsMovesAndSizes) {
    WindowHandle real = MakeRoundWindow();
    CWndShadow shadow;
    ASSERT_TRUE(shadow.Create(real));
    ConfigureLikeTheSkins(shadow);
    // Moving to 40,30 moves the shadow to 35,25: offset 1 minus size 6.
    SetWindowPos(real, kInsertTop, 40, 30, 0, 0, kPosNoSize | kPosNoZOrder);
    Pump();
    EXPECT_EQ(GetWindowRect(shadow.GetShadowWindow()), Rect::fromSize(35, 25, 312, 212));
    // Growing waits for the window's next paint (the first size seen counts
    // as growing); shrinking redraws at once.
    SetWindowPos(real, kInsertTop, 0, 0, 250, 150, kPosNoMove | kPosNoZOrder);
    Pump();
    // The first resize counts as growing; Pump let the window paint, so the shadow now has 250 +
    // 12 by 150 + 12.
    EXPECT_EQ(GetWindowRect(shadow.GetShadowWindow()), Rect::fromSize(35, 25, 262, 162));
    // No Pump here: shrinking to 200×100 resizes the shadow to 212×112 at once.
    SetWindowPos(real, kInsertTop, 0, 0, 200, 100, kPosNoMove | kPosNoZOrder);
    EXPECT_EQ(GetWindowRect(shadow.GetShadowWindow()), Rect::fromSize(35, 25, 212, 112));
    SetWindowPos(real, kInsertTop, 0, 0, 400, 300, kPosNoMove | kPosNoZOrder);
    // Growing to 400×300 leaves the shadow at its old size until a paint.
    EXPECT_EQ(GetWindowRect(shadow.GetShadowWindow()).size(), (Size{212, 112}));
    // Invalidating and pumping makes the window paint, and the shadow then takes 412×312.
    InvalidateRect(real, nullptr, false);
    Pump();
    EXPECT_EQ(GetWindowRect(shadow.GetShadowWindow()), Rect::fromSize(35, 25, 412, 312));
}

TEST_F(ShadowWindowTest, AMaximisedOrHiddenWindowHasNoShadowUntilRestored) {
    WindowHandle real = MakeRoundWindow();
    CWndShadow shadow;
    ASSERT_TRUE(shadow.Create(real));
    ConfigureLikeTheSkins(shadow);
    WindowHandle w = shadow.GetShadowWindow();
    ShowWindow(real, kShowMaximized);
    Pump();
    EXPECT_FALSE(IsWindowVisible(w));
    ShowWindow(real, kShowRestore);
    Pump();
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetWindowRect(w), Rect::fromSize(195, 145, 312, 212));
    ShowWindow(real, kShowHide);
    Pump();
    EXPECT_FALSE(IsWindowVisible(w));
    // Hidden, the status drops both visibility flags and keeps only kStatusEnabled.
    EXPECT_EQ(shadow.GetStatus(), CWndShadow::kStatusEnabled);
    ShowWindow(real, kShowNormal);
    Pump();
    EXPECT_TRUE(IsWindowVisible(w));
    // Shown again, the rim is drawn again with the same alpha as after Create.
    EXPECT_EQ(AlphaAt(w, {5 + 300, 5 + 100}), 12u);
}

TEST_F(ShadowWindowTest, AWindowCreatedHiddenGetsItsShadowWhenShown) {
    // No kStyleVisible, so the window starts hidden.
    WindowHandle real = MakeRoundWindow(kStylePopup);
    CWndShadow shadow;
    ASSERT_TRUE(shadow.Create(real));
    EXPECT_EQ(shadow.GetStatus(), CWndShadow::kStatusEnabled);
    EXPECT_FALSE(IsWindowVisible(shadow.GetShadowWindow()));
    ShowWindow(real, kShowNormal);
    Pump();
    EXPECT_TRUE(IsWindowVisible(shadow.GetShadowWindow()));
    // Size 0 and offset 5,5 put the shadow at 205,155 with the window's own 300×200.
    EXPECT_EQ(GetWindowRect(shadow.GetShadowWindow()), Rect::fromSize(205, 155, 300, 200))
        << "the defaults: size 0, offset 5,5";
}

TEST_F(ShadowWindowTest, DestroyingTheWindowDestroysTheShadowWindow) {
    WindowHandle real = MakeRoundWindow();
    auto shadow = std::make_unique<CWndShadow>();
    ASSERT_TRUE(shadow->Create(real));
    WindowHandle w = shadow->GetShadowWindow();
    // Destroying the owner destroys the shadow window at once. Resetting the object afterwards
    // must then not touch either window.
    DestroyWindow(real);
    EXPECT_FALSE(IsWindow(w));
    shadow.reset();
    Pump();
}

TEST_F(ShadowWindowTest, ASecondShadowOnTheSameWindowIsRefused) {
    WindowHandle real = MakeRoundWindow();
    // Create replaces the window's procedure, so the procedure before and after Create differ.
    const WindowProc own = GetWindowProc(real);
    CWndShadow first;
    ASSERT_TRUE(first.Create(real));
    const WindowProc followed = GetWindowProc(real);
    EXPECT_NE(followed, own);
    EXPECT_FALSE(first.Create(real)) << "the same object again";
    CWndShadow second;
    EXPECT_FALSE(second.Create(real)) << "another object on the same window";
    EXPECT_EQ(GetWindowProc(real), followed) << "subclassed once";
    EXPECT_EQ(second.GetShadowWindow(), WindowHandle::None);
    // Each message reaches the window's own procedure exactly once.
    Log().clear();
    SendMessage(real, kProbe, 1, 2);
    // Only one procedure from one shadow sits in the chain, so the probe reaches the window's own
    // procedure exactly once.
    EXPECT_EQ(MessagesOf(real, kProbe, kProbe).size(), 1u);
}

TEST_F(ShadowWindowTest, AShadowDestroyedBeforeItsWindowGivesTheProcedureBack) {
    WindowHandle real = MakeRoundWindow();
    const WindowProc own = GetWindowProc(real);
    WindowHandle w = WindowHandle::None;
    {
        CWndShadow shadow;
        ASSERT_TRUE(shadow.Create(real));
        w = shadow.GetShadowWindow();
    }
    EXPECT_EQ(GetWindowProc(real), own);
    Pump();
    // The shadow window is only checked after Pump, once pending messages have run.
    EXPECT_FALSE(IsWindow(w)) << "the shadow window was closed";
    Log().clear();
    SendMessage(real, kProbe, 0, 0);
    // Moves and sizes after the shadow is gone must reach only the window's own procedure.
    SetWindowPos(real, kInsertTop, 10, 10, 100, 100, kPosNoZOrder);
    Pump();
    EXPECT_TRUE(SawMessage(real, kProbe));
    // A new shadow may follow the window again.
    CWndShadow again;
    EXPECT_TRUE(again.Create(real));
}

// Someone subclassed the window after the shadow did: the shadow cannot
// take its procedure out of the chain, so it stays in as a plain forwarder.
WindowProc gChained = nullptr;
// Counts messages passing through ChainedProc, which forwards each one to the procedure it
// replaced.
int gChainedCalls = 0;
MessageResult ChainedProc(WindowHandle w, MessageId m, WParam wp, LParam lp) {
    ++gChainedCalls;
    return CallWindowProc(gChained, w, m, wp, lp);
}

TEST_F(ShadowWindowTest, AShadowDestroyedUnderAnotherSubclassKeepsTheChainWhole) {
    WindowHandle real = MakeRoundWindow();
    auto shadow = std::make_unique<CWndShadow>();
    ASSERT_TRUE(shadow->Create(real));
    // SetWindowProc returns the procedure it replaced, the shadow's, which ChainedProc then
    // forwards to.
    gChained = SetWindowProc(real, &ChainedProc);
    gChainedCalls = 0;
    // The shadow goes while ChainedProc is on top of its procedure.
    shadow.reset();
    Log().clear();
    SendMessage(real, kProbe, 0, 0);
    ShowWindow(real, kShowHide);
    ShowWindow(real, kShowNormal);
    Pump();
    EXPECT_GT(gChainedCalls, 0);
    EXPECT_TRUE(SawMessage(real, kProbe)) << "the window's own procedure is still reached";
    // ChainedProc stays on top: destroying the shadow did not take it out of the chain.
    EXPECT_EQ(GetWindowProc(real), &ChainedProc);
    DestroyWindow(real);
}

struct SetterCase {
    const char* what;
    bool (*apply)(CWndShadow&);
    bool accepted;
};
// Accepted and refused values at each limit. Size and position are accepted at ±20 and refused at
// ±21. Sharpness is accepted at 20 and refused at 25 and −1. Darkness is accepted at 255 and
// refused at 256 and −1.
const SetterCase kSetterCases[] = {
    {"size 20", [](CWndShadow& s) { return s.SetSize(20); }, true},
    {"size -20", [](CWndShadow& s) { return s.SetSize(-20); }, true},
    {"size 21", [](CWndShadow& s) { return s.SetSize(21); }, false},
    {"size -21", [](CWndShadow& s) { return s.SetSize(-21); }, false},
    {"sharpness 20", [](CWndShadow& s) { return s.SetSharpness(20); }, true},
    {"sharpness 25", [](CWndShadow& s) { return s.SetSharpness(25); }, false},
    {"sharpness -1", [](CWndShadow& s) { return s.SetSharpness(-1); }, false},
    {"darkness 255", [](CWndShadow& s) { return s.SetDarkness(255); }, true},
    {"darkness 256", [](CWndShadow& s) { return s.SetDarkness(256); }, false},
    {"darkness -1", [](CWndShadow& s) { return s.SetDarkness(-1); }, false},
    {"position -20,20", [](CWndShadow& s) { return s.SetPosition(-20, 20); }, true},
    {"position 21,0", [](CWndShadow& s) { return s.SetPosition(21, 0); }, false},
    {"position 0,-21", [](CWndShadow& s) { return s.SetPosition(0, -21); }, false},
    {"colour", [](CWndShadow& s) { return s.SetColor(0xFFFFFFFF); }, true},
};

TEST_F(ShadowWindowTest, SettersRefuseValuesOutOfRangeAndKeepTheOldOnes) {
    WindowHandle real = MakeRoundWindow();
    for (const SetterCase& c : kSetterCases) {
        SCOPED_TRACE(c.what);
        // A fresh shadow for each case. The last one's destructor has already restored the
        // procedure, so Create on the same window succeeds again.
        CWndShadow shadow;
        ASSERT_TRUE(shadow.Create(real));
        EXPECT_EQ(c.apply(shadow), c.accepted);
        if (!c.accepted) {
            // The values a new shadow starts with, which a refused setter must leave unchanged.
            EXPECT_EQ(shadow.GetSize(), 0);
            EXPECT_EQ(shadow.GetSharpness(), 5);
            EXPECT_EQ(shadow.GetDarkness(), 150);
            EXPECT_EQ(shadow.GetPosition(), (Point{5, 5}));
        }
    }
}

}  // namespace
