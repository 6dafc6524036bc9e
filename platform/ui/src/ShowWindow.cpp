// Show states: showing, hiding, minimising, maximising and restoring a
// window, each a phase of ShowWindow.

#include <optional>

#include "WindowSystem.h"
#include "platform/StartupTrace.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

using namespace detail;

namespace {

// What a show command asks for.
struct ShowRequest {
    bool minimize = false;
    bool maximize = false;
    bool restore = false;
    bool activate = false;
};

// Commands not listed here give all flags false. kShowNormal and kShowRestore set both restore and
// activate, kShowMaximized sets both maximize and activate, and no minimising command asks to
// activate.
ShowRequest RequestOf(int command) {
    ShowRequest request;
    request.minimize =
        command == kShowMinimized || command == kShowMinimize || command == kShowMinNoActive;
    request.maximize = command == kShowMaximized;
    request.restore = command == kShowRestore || command == kShowNormal;
    request.activate = command == kShowNormal || command == kShowShow || command == kShowRestore ||
                       command == kShowMaximized;
    return request;
}

// The window's state before the command.
struct ShownState {
    bool visible = false;
    bool child = false;
    bool minimized = false;
    bool maximized = false;
};

// Takes one snapshot under the lock; the later phases decide from this copy rather than the live
// style, so their own style changes do not alter which phases run. Returns nullopt for an unknown
// handle.
std::optional<ShownState> StateBefore(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return std::nullopt;
    }
    return ShownState{r->visible(), r->isChild(), (r->style & kStyleMinimize) != 0,
                      (r->style & kStyleMaximize) != 0};
}

// A child repaints the parent area it covered, while a top-level hides its native window. Capture
// is released if it sits in this window or below it. Activation and focus are changed only after
// the lock is released.
void HideInternal(WindowHandle window) {
    System& s = Sys();
    bool wasActive = false;
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr || !r->visible()) {
            return;
        }
        r->style &= ~kStyleVisible;
        if (r->isChild()) {
            InvalidateParentArea(r, r->rect);
        } else if (r->native != 0) {
            s.backend->showWindow(r->native, false, false);
        }
        if (IsWithin(window, s.input.capture)) {
            s.input.capture = WindowHandle::None;
        }
        wasActive = s.input.active == window;
    }
    bool focusInside;
    {
        Lock lock(s.mutex);
        focusInside = IsWithin(window, s.input.focus);
    }
    // If the window was active, another window is activated. Otherwise, when focus was inside it,
    // focus goes to the root if the root is a different window that is active, and is cleared if
    // not.
    if (wasActive) {
        ActivateNext(window);
    } else if (focusInside) {
        WindowHandle root = GetRootWindow(window);
        SetFocus(root != window && GetActiveWindow() == root ? root : WindowHandle::None);
    }
}

// A hidden window becomes visible and waits for painting; false when it is gone.
bool ShowHidden(WindowHandle window, const ShowRequest& request) {
    // The message is sent before taking the lock; false is returned if the window vanished during
    // the send.
    Send(window, kMsgShowWindow, 1, 0);
    System& s = Sys();
    Lock lock(s.mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return false;
    }
    r->style |= kStyleVisible;
    r->invalidateClient();
    if (r->isChild()) {
        InvalidateParentArea(r, r->rect);
    } else if (r->native != 0 && !request.minimize) {
        // Activation is passed to the backend only when the command asks for it and the window
        // lacks the no-activate extended style.
        const bool noActivate = !request.activate || (r->exStyle & kExStyleNoActivate) != 0;
        s.backend->showWindow(r->native, true, !noActivate);
        platform::TraceStartupPhase("mapped");
    }
    // Wakes the owning thread's queue so the invalidated client area gets painted.
    r->queue->wake();
    return true;
}

// Expects the window to still exist. The restore rectangle is saved only when the window was not
// maximised, so one saved by SetMaximized survives. A hidden native window is first mapped without
// activation and then minimised. The size message and the move of activation happen after the lock
// is released.
void Minimize(WindowHandle window, const ShownState& before) {
    System& s = Sys();
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(window);
        if (!before.maximized) {
            r->restoreRect = r->rect;
        }
        r->style |= kStyleMinimize;
        if (r->native != 0) {
            if (!before.visible) {
                s.backend->showWindow(r->native, true, false);
            }
            s.backend->setMinimized(r->native, true);
        }
    }
    Send(window, kMsgSize, kSizeMinimized, 0);
    if (GetActiveWindow() == window) {
        ActivateNext(window);
    }
}

// The size kind sent depends on whether the window was maximised before it was minimised; the
// client size is read under the lock and packed into the message's LParam.
void RestoreFromMinimized(WindowHandle window, const ShownState& before) {
    System& s = Sys();
    Size client;
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(window);
        r->style &= ~kStyleMinimize;
        if (r->native != 0) {
            s.backend->setMinimized(r->native, false);
        }
        r->invalidateClient(false);
        client = r->clientSize();
    }
    Send(window, kMsgSize, before.maximized ? kSizeMaximized : kSizeRestored,
         MakeLParam(client.width, client.height));
}

// The work area of the window's monitor, or what the procedure makes of it.
Rect MaximizedRect(WindowHandle window) {
    // Defaults are the work area's size and its offset from the monitor origin. The window
    // procedure may change them, and the result is moved back to screen coordinates. Example: a
    // monitor at (1920,0) with a work area of 1920x1040 at the same origin gives a rectangle at
    // (1920,0) of size 1920x1040.
    MonitorInfo monitor = GetMonitorInfoForWindow(window);
    MinMaxInfo info;
    info.maxSize = {monitor.workArea.width(), monitor.workArea.height()};
    info.maxPosition = {monitor.workArea.left - monitor.monitor.left,
                        monitor.workArea.top - monitor.monitor.top};
    info.maxTrackSize = info.maxSize;
    Send(window, kMsgGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
    return Rect::fromSize(monitor.monitor.left + info.maxPosition.x,
                          monitor.monitor.top + info.maxPosition.y, info.maxSize.x, info.maxSize.y);
}

// Maximising keeps the rectangle to restore; restoring takes it back.
void SetMaximized(WindowHandle window, bool maximize) {
    // The maximised rectangle is computed before locking because it sends a message. Un-maximising
    // uses the saved restoreRect, and the move itself happens after the lock is released.
    Rect target = maximize ? MaximizedRect(window) : Rect{};
    {
        Lock lock(Sys().mutex);
        WindowRecord* r = Find(window);
        if (maximize) {
            r->restoreRect = r->rect;
            r->style |= kStyleMaximize;
        } else {
            r->style &= ~kStyleMaximize;
            target = r->restoreRect;
        }
    }
    SetPosition(window, kInsertTop, target, kPosNoZOrder | kPosNoActivate | kPosFrameChanged,
                false);
}

// Windows that are minimised or carry the no-activate extended style are never activated here.
void ActivateShown(WindowHandle window) {
    bool canActivate;
    {
        Lock lock(Sys().mutex);
        WindowRecord* r = Find(window);
        canActivate = r != nullptr && (r->exStyle & kExStyleNoActivate) == 0 &&
                      (r->style & kStyleMinimize) == 0;
    }
    if (canActivate) {
        Activate(window, false, false);
    }
}

}  // namespace

// Returns whether the window was visible before the call. A hidden window is shown first. Child
// windows stop after the visibility change. A newly shown top-level is restacked. Minimising
// returns early without activation. Otherwise, at most one of restore-from-minimised, maximise or
// un-maximise runs, chosen from the state before the call, and activation comes last.
bool ShowWindow(WindowHandle window, int command) {
    const std::optional<ShownState> before = StateBefore(window);
    if (!before) {
        return false;
    }
    if (command == kShowHide) {
        if (before->visible) {
            Send(window, kMsgShowWindow, 0, 0);
            HideInternal(window);
        }
        return before->visible;
    }
    const ShowRequest request = RequestOf(command);
    if (!before->visible && !ShowHidden(window, request)) {
        return false;
    }
    if (before->child) {
        return before->visible;
    }
    if (!before->visible) {
        RestackBackend();
    }
    if (request.minimize && !before->minimized) {
        Minimize(window, *before);
        return before->visible;
    }
    if ((request.restore || request.maximize) && before->minimized) {
        RestoreFromMinimized(window, *before);
    } else if (request.maximize && !before->maximized) {
        SetMaximized(window, true);
    } else if (request.restore && before->maximized) {
        SetMaximized(window, false);
    }
    if (request.activate) {
        ActivateShown(window);
    }
    return before->visible;
}

}  // namespace platform::ui
