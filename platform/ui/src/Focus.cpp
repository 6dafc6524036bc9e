// Activation, keyboard focus, mouse capture, enablement, the cursor, key
// state and mouse tracking.

#include <algorithm>

#include "WindowSystem.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

using namespace detail;

namespace {

// Null-safe. Only a visible, enabled, unminimized top-level window that is not being destroyed can
// be active, and never one styled no-activate or transparent.
bool CanBeActive(const WindowRecord* r) {
    return r != nullptr && !r->isChild() && r->visible() && !r->destroying &&
           (r->style & (kStyleDisabled | kStyleMinimize)) == 0 &&
           (r->exStyle & (kExStyleNoActivate | kExStyleTransparent)) == 0;
}

// An enabled window this disabled one waits for (its modal window).
WindowRecord* EnabledOwnedWindow(WindowHandle owner) {
    // The caller holds the lock. The scan runs front to back, so the front-most activatable window
    // directly owned by owner wins.
    for (WindowHandle h : Sys().zorder) {
        WindowRecord* r = Find(h);
        if (r != nullptr && r->owner == owner && CanBeActive(r)) {
            return r;
        }
    }
    return nullptr;
}

// Brings a window to the front, its owned windows in front of it, except
// click-through ones (shadows), which stay right behind it.
void BringToFront(WindowHandle window, int depth = 0) {
    // The caller holds the lock.
    System& s = Sys();
    auto& z = s.zorder;
    z.erase(std::remove(z.begin(), z.end(), window), z.end());
    z.insert(z.begin(), window);
    // The window itself is still moved. Past depth 16 its owned windows are not, which bounds the
    // recursion on deep or circular owner chains.
    if (depth > 16) {
        return;
    }
    std::vector<WindowHandle> owned;
    // The loop walks a copy because the recursive calls below reorder z.
    for (WindowHandle h : std::vector<WindowHandle>(z)) {
        WindowRecord* r = Find(h);
        if (r != nullptr && r->owner == window) {
            owned.push_back(h);
        }
    }
    // Reverse order keeps owned windows in their previous relative order. For z = [A, O1, W, O2]
    // with W owning O1 and O2, W moves to give [W, A, O1, O2]. O2 then moves to front, and finally
    // O1, ending at [O1, O2, W, A].
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        WindowRecord* r = Find(*it);
        if ((r->exStyle & kExStyleTransparent) != 0) {
            z.erase(std::remove(z.begin(), z.end(), *it), z.end());
            auto pos = std::find(z.begin(), z.end(), window);
            z.insert(pos + 1, *it);
        } else {
            BringToFront(*it, depth + 1);
        }
    }
}

}  // namespace

namespace detail {

// The backend receives native ids front to back, and windows without a native id are skipped.
void RestackBackend() {
    System& s = Sys();
    Lock lock(s.mutex);
    std::vector<NativeId> natives;
    for (WindowHandle h : s.zorder) {
        if (WindowRecord* r = Find(h); r && r->native != 0) {
            natives.push_back(r->native);
        }
    }
    s.backend->restack(natives);
}

namespace {

// top is the requested window, replaced by the window actually activated. native, topMinimized and
// oldMinimized are captured under the lock for the messages sent later. fromServer means the
// backend already activated top, so it is not told again.
struct ActivationChange {
    WindowHandle top = WindowHandle::None;
    WindowHandle old = WindowHandle::None;
    NativeId native = 0;
    bool topMinimized = false;
    bool oldMinimized = false;
    bool fromServer = false;
};

// Records the new active window under the lock. A disabled window passes the
// activation to the window it owns that is enabled; false when nothing changes.
bool RecordActivation(ActivationChange& change) {
    System& s = Sys();
    Lock lock(s.mutex);
    // A top of None deactivates everything. Any other window is mapped to its root first.
    if (change.top != WindowHandle::None) {
        WindowRecord* r = FindRoot(Find(change.top));
        if (r == nullptr) {
            return false;
        }
        if ((r->style & kStyleDisabled) != 0) {
            r = EnabledOwnedWindow(r->handle);
            if (r == nullptr) {
                return false;
            }
            // When activation is redirected to an owned window, the backend must be told to
            // activate that window instead.
            change.fromServer = false;
        }
        if (r->destroying || !r->visible()) {
            return false;
        }
        change.top = r->handle;
        change.native = r->native;
        change.topMinimized = (r->style & kStyleMinimize) != 0;
    }
    change.old = s.input.active;
    // Reactivating the current window, or clearing an already empty activation, changes nothing
    // and sends no messages.
    if (change.old == change.top) {
        return false;
    }
    s.input.active = change.top;
    if (WindowRecord* o = Find(change.old)) {
        change.oldMinimized = (o->style & kStyleMinimize) != 0;
    }
    if (change.top != WindowHandle::None) {
        BringToFront(change.top);
    }
    return true;
}

// The old window is deactivated before the new one is activated. Each side's lParam names the
// other window. IsWindow guards against the old window having been destroyed meanwhile.
void SendActivationMessages(const ActivationChange& change, bool byClick) {
    if (IsWindow(change.old)) {
        Send(change.old, kMsgNcActivate, 0, 0);
        Send(change.old, kMsgActivate, MakeWParam(kActivateInactive, change.oldMinimized ? 1 : 0),
             static_cast<LParam>(change.top));
    }
    if (change.top != WindowHandle::None) {
        if (!change.fromServer && change.native != 0) {
            Sys().backend->activate(change.native);
        }
        Send(change.top, kMsgNcActivate, 1, 0);
        Send(change.top, kMsgActivate,
             MakeWParam(byClick ? kActivateClick : kActivateActive, change.topMinimized ? 1 : 0),
             static_cast<LParam>(change.old));
    }
}

// The focus may not stay in a window that is no longer active.
void DropFocusOutsideActive() {
    // The check runs under the lock, but SetFocus is called after the lock is released because it
    // sends messages.
    System& s = Sys();
    bool focusOutside;
    {
        Lock lock(s.mutex);
        focusOutside =
            s.input.focus != WindowHandle::None && !IsWithin(s.input.active, s.input.focus);
    }
    if (focusOutside) {
        SetFocus(WindowHandle::None);
    }
}

}  // namespace

// The order matters. The record and z-order change first, then the backend is restacked, then
// messages are sent, and finally any focus left outside the new active window is dropped.
void Activate(WindowHandle top, bool byClick, bool fromServer) {
    ActivationChange change;
    change.top = top;
    change.fromServer = fromServer;
    if (!RecordActivation(change)) {
        return;
    }
    RestackBackend();
    SendActivationMessages(change, byClick);
    DropFocusOutsideActive();
}

// The owner of the leaving window is preferred. Otherwise the front-most activatable window that
// is not inside the leaving window is chosen.
void ActivateNext(WindowHandle leaving) {
    System& s = Sys();
    WindowHandle next = WindowHandle::None;
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(leaving);
        WindowRecord* owner = r ? Find(r->owner) : nullptr;
        if (CanBeActive(owner)) {
            next = owner->handle;
        } else {
            for (WindowHandle h : s.zorder) {
                WindowRecord* c = Find(h);
                if (h != leaving && CanBeActive(c) && !IsWithin(leaving, h)) {
                    next = h;
                    break;
                }
            }
        }
        // With no successor, the active window and any focus inside the leaving window are cleared
        // here. Activate cannot do this, since it is not called.
        if (next == WindowHandle::None && s.input.active == leaving) {
            s.input.active = WindowHandle::None;
            if (IsWithin(leaving, s.input.focus)) {
                s.input.focus = WindowHandle::None;
            }
        }
    }
    if (next != WindowHandle::None) {
        Activate(next, false, false);
    } else if (IsWindow(leaving)) {
        Send(leaving, kMsgNcActivate, 0, 0);
        Send(leaving, kMsgActivate, MakeWParam(kActivateInactive, 0), 0);
    }
}

}  // namespace detail

WindowHandle SetActiveWindow(WindowHandle window) {
    WindowHandle old = GetActiveWindow();
    Activate(window, false, false);
    return old;
}

WindowHandle GetActiveWindow() {
    Lock lock(Sys().mutex);
    return Sys().input.active;
}

// The backend is asked to activate the root even when Activate changed nothing, for example when
// the window was already active.
bool SetForegroundWindow(WindowHandle window) {
    if (!IsWindow(window)) {
        return false;
    }
    Activate(window, false, false);
    Lock lock(Sys().mutex);
    WindowRecord* r = FindRoot(Find(window));
    if (r != nullptr && r->native != 0) {
        Sys().backend->activate(r->native);
    }
    return true;
}

WindowHandle GetForegroundWindow() {
    return GetActiveWindow();
}

// Focus set to None sends the old window a kill-focus with no successor.
WindowHandle SetFocus(WindowHandle window) {
    System& s = Sys();
    if (window == WindowHandle::None) {
        WindowHandle old;
        {
            Lock lock(s.mutex);
            old = std::exchange(s.input.focus, WindowHandle::None);
        }
        if (IsWindow(old)) {
            Send(old, kMsgKillFocus, 0, 0);
        }
        return old;
    }
    WindowHandle root;
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(window);
        // Unknown, effectively disabled or dying windows refuse focus.
        if (r == nullptr || !IsEffectivelyEnabled(r) || r->destroying) {
            return WindowHandle::None;
        }
        if (s.input.focus == window) {
            return window;
        }
        root = FindRoot(r)->handle;
    }
    // Focusing a window first activates its root. If activation was refused or redirected to
    // another window, focus is not set.
    if (GetActiveWindow() != root) {
        Activate(root, false, false);
        if (GetActiveWindow() != root) {
            return WindowHandle::None;
        }
    }
    WindowHandle old;
    {
        // Focus is read again because activation messages may have moved it.
        Lock lock(s.mutex);
        old = s.input.focus;
        if (old == window) {
            return old;
        }
    }
    if (IsWindow(old)) {
        Send(old, kMsgKillFocus, static_cast<WParam>(window), 0);
    }
    {
        Lock lock(s.mutex);
        // The kill-focus handler may have destroyed the target; then focus stays cleared and the
        // old window is returned.
        if (Find(window) == nullptr) {
            return old;
        }
        s.input.focus = window;
    }
    Send(window, kMsgSetFocus, static_cast<WParam>(old), 0);
    return old;
}

WindowHandle GetFocus() {
    Lock lock(Sys().mutex);
    return Sys().input.focus;
}

// A window losing the capture to another is told which window took it.
WindowHandle SetCapture(WindowHandle window) {
    WindowHandle old;
    {
        Lock lock(Sys().mutex);
        if (Find(window) == nullptr) {
            return WindowHandle::None;
        }
        old = std::exchange(Sys().input.capture, window);
    }
    if (old != WindowHandle::None && old != window && IsWindow(old)) {
        Send(old, kMsgCaptureChanged, 0, static_cast<LParam>(window));
    }
    return old;
}

// This always reports success, even when nothing held the capture.
bool ReleaseCapture() {
    WindowHandle old;
    {
        Lock lock(Sys().mutex);
        old = std::exchange(Sys().input.capture, WindowHandle::None);
    }
    if (old != WindowHandle::None && IsWindow(old)) {
        Send(old, kMsgCaptureChanged, 0, 0);
    }
    return true;
}

WindowHandle GetCapture() {
    Lock lock(Sys().mutex);
    return Sys().input.capture;
}

// The result is whether the window was disabled before the call. A call that changes nothing
// returns early and sends no kMsgEnable.
bool EnableWindow(WindowHandle window, bool enable) {
    System& s = Sys();
    bool wasDisabled;
    bool loseFocus = false;
    bool loseCapture = false;
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr) {
            return false;
        }
        wasDisabled = (r->style & kStyleDisabled) != 0;
        if (wasDisabled == !enable) {
            return wasDisabled;
        }
        if (enable) {
            r->style &= ~kStyleDisabled;
        } else {
            // Disabling takes focus and capture away from this window and its descendants, after
            // the lock is released.
            r->style |= kStyleDisabled;
            loseFocus = IsWithin(window, s.input.focus);
            loseCapture = IsWithin(window, s.input.capture);
        }
    }
    if (loseFocus) {
        SetFocus(WindowHandle::None);
    }
    if (loseCapture) {
        ReleaseCapture();
    }
    Send(window, kMsgEnable, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsWindowEnabled(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r != nullptr && (r->style & kStyleDisabled) == 0;
}

// The cursor is applied to the root of the window under the mouse, or to the active window when
// none is found. It needs a backend and a native window.
void SetCursor(CursorShape shape) {
    System& s = Sys();
    Lock lock(s.mutex);
    s.input.cursorShape = shape;
    WindowRecord* r = FindRoot(Find(s.input.mouseWindow));
    if (r == nullptr) {
        r = Find(s.input.active);
    }
    if (r != nullptr && r->native != 0 && s.backend) {
        s.backend->setCursor(r->native, shape);
    }
}

CursorShape GetCursorShape() {
    Lock lock(Sys().mutex);
    return Sys().input.cursorShape;
}

Point GetCursorPos() {
    Lock lock(Sys().mutex);
    return Sys().input.cursor;
}

// Keys at 256 or above read as up.
std::int16_t GetKeyState(unsigned virtualKey) {
    Lock lock(Sys().mutex);
    return virtualKey < 256 && Sys().input.keys[virtualKey] ? kKeyStateDown : 0;
}

// A cancel clears the given bits only when this window is being tracked, and reports success
// either way. Tracking a different window drops the previous window's flags.
bool TrackMouseEvent(WindowHandle window, unsigned flags, std::uint32_t hoverTime) {
    System& s = Sys();
    bool leaveNow = false;
    {
        Lock lock(s.mutex);
        auto& t = s.input.tracking;
        if ((flags & kTrackCancel) != 0) {
            if (t.window == window) {
                t.flags &= ~flags;
                if ((t.flags & (kTrackHover | kTrackLeave)) == 0) {
                    t.window = WindowHandle::None;
                }
                t.hoverArmed = (t.flags & kTrackHover) != 0 && t.hoverArmed;
            }
            return true;
        }
        if (Find(window) == nullptr) {
            return false;
        }
        if (t.window != window) {
            t.flags = 0;
        }
        t.window = window;
        t.flags |= flags & (kTrackHover | kTrackLeave);
        if ((flags & kTrackHover) != 0) {
            // The default hover time is 400 ms, measured from the cursor's current position.
            t.hoverTime = hoverTime == kHoverDefault ? 400 : hoverTime;
            t.hoverArmed = true;
            t.hoverDue = Clock::now() + std::chrono::milliseconds(t.hoverTime);
            t.hoverAnchor = s.input.cursor;
        }
        // A leave request made while the mouse is already outside the window posts the leave at
        // once and is not kept. The message is posted after the lock is released.
        if ((flags & kTrackLeave) != 0 && s.input.mouseWindow != window) {
            leaveNow = true;
            t.flags &= ~kTrackLeave;
            if ((t.flags & kTrackHover) == 0) {
                t.window = WindowHandle::None;
            }
        }
    }
    if (leaveNow) {
        PostMessage(window, kMsgMouseLeave, 0, 0);
    }
    return true;
}

}  // namespace platform::ui
