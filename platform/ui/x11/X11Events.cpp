// X events into the window system's events: exposure, configuration, focus,
// mouse, keys and the window manager's close request.

#include "X11Backend.h"

#include <cstdint>

#include "X11Keyboard.h"

namespace platform::ui::x11 {

// Only Shift, Control, Mod1 (read as alt) and the first three buttons are reported; all other
// state bits are dropped.
InputModifiers ModifiersOf(unsigned state) {
    InputModifiers m;
    m.shift = (state & ShiftMask) != 0;
    m.control = (state & ControlMask) != 0;
    m.alt = (state & Mod1Mask) != 0;
    m.left = (state & Button1Mask) != 0;
    m.middle = (state & Button2Mask) != 0;
    m.right = (state & Button3Mask) != 0;
    return m;
}

namespace {

// Keeps only focus moves of the window itself. Changes caused by grabs, and those about a child
// window or the pointer's position, are not passed on.
bool IsOwnFocusChange(const XFocusChangeEvent& event) {
    return event.mode != NotifyGrab && event.mode != NotifyUngrab &&
           event.detail != NotifyInferior && event.detail != NotifyPointer;
}

// A press or release of a mouse button, or a wheel step; the wheel's releases
// and buttons beyond the third mean nothing here.
void HandleButton(NativeId id, const XButtonEvent& event, bool press, BackendEvents& sink) {
    MouseEvent m;
    m.native = id;
    m.screen = Point{event.x_root, event.y_root};
    m.modifiers = ModifiersOf(event.state);
    m.time = static_cast<std::uint32_t>(event.time);
    const unsigned button = event.button;
    // Wheel steps arrive as button 4 (+120) and button 5 (-120), each as a press and a release;
    // only the press counts.
    if (button == Button4 || button == Button5) {
        if (!press) {
            return;
        }
        m.action = MouseAction::Wheel;
        m.wheelDelta = button == Button4 ? 120 : -120;
    } else if (button >= Button1 && button <= Button3) {
        m.action = press ? MouseAction::Press : MouseAction::Release;
        m.button = button == Button1
                       ? MouseButton::Left
                       : (button == Button2 ? MouseButton::Middle : MouseButton::Right);
    } else {
        return;
    }
    sink.mouse(m);
}

// Sets no action, so the event carries MouseEvent's default action along with the pointer's screen
// position.
void HandleEnter(NativeId id, const XCrossingEvent& event, BackendEvents& sink) {
    MouseEvent m;
    m.native = id;
    m.screen = Point{event.x_root, event.y_root};
    m.modifiers = ModifiersOf(event.state);
    m.time = static_cast<std::uint32_t>(event.time);
    sink.mouse(m);
}

// Leaving into a child window or through a grab is not leaving the window.
void HandleLeave(NativeId id, const XCrossingEvent& event, BackendEvents& sink) {
    if (event.mode != NotifyNormal || event.detail == NotifyInferior) {
        return;
    }
    MouseEvent m;
    m.native = id;
    m.action = MouseAction::Leave;
    m.modifiers = ModifiersOf(event.state);
    m.time = static_cast<std::uint32_t>(event.time);
    sink.mouse(m);
}

// The X keycode is passed on as the scan code. Characters go only with presses, and keys with no
// virtual key are not reported.
void HandleKey(NativeId id, XKeyEvent& event, bool down, BackendEvents& sink) {
    x11::TranslatedKey k = x11::TranslateKey(event);
    KeyEvent e;
    e.native = id;
    e.virtualKey = k.virtualKey;
    e.scanCode = event.keycode;
    e.extended = k.extended;
    e.down = down;
    e.modifiers = ModifiersOf(event.state);
    e.time = static_cast<std::uint32_t>(event.time);
    if (e.down) {
        for (int i = 0; i < k.charCount; ++i) {
            e.chars[i] = k.chars[i];
        }
        e.charCount = k.charCount;
    }
    if (e.virtualKey != 0) {
        sink.key(e);
    }
}

}  // namespace

void X11Backend::handleConfigure(Native& w, NativeId id, const XConfigureEvent& event,
                                 BackendEvents& sink) {
    int x = event.x;
    int y = event.y;
    // A real configure reports the position within the window manager's frame.
    if (!event.send_event && !w.unmanaged) {
        Window child = 0;
        // Translating the window's origin to the root gives its screen position: a window at (5,
        // 25) inside a frame at (100, 50) reports (5, 25) and becomes (105, 75). Synthetic events
        // and unmanaged windows already give root coordinates.
        XTranslateCoordinates(display_, w.xid, root_, 0, 0, &x, &y, &child);
    }
    // The stored rect is updated before the sink hears of it, so a call back into the backend from
    // configured() sees the new geometry.
    Rect rect = Rect::fromSize(x, y, event.width, event.height);
    w.rect = rect;
    sink.configured(id, rect);
}

void X11Backend::handleMap(Native& w, NativeId id, BackendEvents& sink) {
    w.mapped = true;
    // Without a window manager nothing gives focus to a newly shown window, so it is set here. The
    // wish is cleared either way, so a later map does not take focus again.
    if (w.wantFocus && !hasWindowManager()) {
        XSetInputFocus(display_, w.xid, RevertToParent, CurrentTime);
    }
    w.wantFocus = false;
    sink.mapped(id, true);
}

void X11Backend::handleMotion(NativeId id, XEvent& event, BackendEvents& sink) {
    XEvent next;
    // Only the newest of a run of motions matters.
    while (XPending(display_) > 0) {
        XPeekEvent(display_, &next);
        // Stops at the first event of another kind or window so that later events keep their
        // order; `event` ends up holding the newest motion.
        if (next.type != MotionNotify || next.xmotion.window != event.xmotion.window) {
            break;
        }
        XNextEvent(display_, &event);
    }
    MouseEvent m;
    m.native = id;
    m.screen = Point{event.xmotion.x_root, event.xmotion.y_root};
    m.modifiers = ModifiersOf(event.xmotion.state);
    m.time = static_cast<std::uint32_t>(event.xmotion.time);
    sink.mouse(m);
}

void X11Backend::handleClientMessage(NativeId id, const XClientMessageEvent& event,
                                     BackendEvents& sink) {
    // Only the window manager's delete request is handled; other client messages are ignored.
    if (event.message_type == atom("WM_PROTOCOLS") &&
        static_cast<Atom>(event.data.l[0]) == atom("WM_DELETE_WINDOW")) {
        sink.closeRequested(id);
    }
}

void X11Backend::handle(XEvent& event, BackendEvents& sink) {
    // The helper window carries only clipboard traffic.
    if (event.xany.window == helper_) {
        clipboard_->handle(event);
        return;
    }
    auto it = byXid_.find(event.xany.window);
    // Events for windows not created here, or already forgotten, are dropped.
    if (it == byXid_.end()) {
        return;
    }
    NativeId id = it->second;
    Native& w = windows_[id];
    switch (event.type) {
        case Expose:
            sink.exposed(id, Rect::fromSize(event.xexpose.x, event.xexpose.y, event.xexpose.width,
                                            event.xexpose.height));
            break;
        case ConfigureNotify:
            handleConfigure(w, id, event.xconfigure, sink);
            break;
        case MapNotify:
            handleMap(w, id, sink);
            break;
        case UnmapNotify:
            // The record's mapped state is kept in step with what the sink is told, here and in
            // handleMap.
            w.mapped = false;
            sink.mapped(id, false);
            break;
        case FocusIn:
        case FocusOut:
            if (IsOwnFocusChange(event.xfocus)) {
                sink.focusChanged(id, event.type == FocusIn);
            }
            break;
        case ButtonPress:
        case ButtonRelease:
            HandleButton(id, event.xbutton, event.type == ButtonPress, sink);
            break;
        case MotionNotify:
            handleMotion(id, event, sink);
            break;
        case EnterNotify:
            HandleEnter(id, event.xcrossing, sink);
            break;
        case LeaveNotify:
            HandleLeave(id, event.xcrossing, sink);
            break;
        case KeyPress:
        case KeyRelease:
            HandleKey(id, event.xkey, event.type == KeyPress, sink);
            break;
        case ClientMessage:
            handleClientMessage(id, event.xclient, sink);
            break;
        default:
            break;
    }
}

}  // namespace platform::ui::x11
