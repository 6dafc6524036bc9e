// X events into the window system's events: exposure, configuration, focus,
// mouse, keys and the window manager's close request.

#include "X11Backend.h"

#include <cstdint>

#include "X11Keyboard.h"

namespace platform::ui::x11 {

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

void X11Backend::handle(XEvent& event, BackendEvents& sink) {
    if (event.xany.window == helper_) {
        clipboard_->handle(event);
        return;
    }
    auto it = byXid_.find(event.xany.window);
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
        case ConfigureNotify: {
            int x = event.xconfigure.x;
            int y = event.xconfigure.y;
            if (!event.xconfigure.send_event && !w.unmanaged) {
                Window child = 0;
                XTranslateCoordinates(display_, w.xid, root_, 0, 0, &x, &y, &child);
            }
            Rect rect = Rect::fromSize(x, y, event.xconfigure.width, event.xconfigure.height);
            w.rect = rect;
            sink.configured(id, rect);
            break;
        }
        case MapNotify:
            w.mapped = true;
            if (w.wantFocus && !hasWindowManager()) {
                XSetInputFocus(display_, w.xid, RevertToParent, CurrentTime);
            }
            w.wantFocus = false;
            sink.mapped(id, true);
            break;
        case UnmapNotify:
            w.mapped = false;
            sink.mapped(id, false);
            break;
        case FocusIn:
        case FocusOut:
            if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
                event.xfocus.detail == NotifyInferior || event.xfocus.detail == NotifyPointer) {
                break;
            }
            sink.focusChanged(id, event.type == FocusIn);
            break;
        case ButtonPress:
        case ButtonRelease: {
            MouseEvent m;
            m.native = id;
            m.screen = Point{event.xbutton.x_root, event.xbutton.y_root};
            m.modifiers = ModifiersOf(event.xbutton.state);
            m.time = static_cast<std::uint32_t>(event.xbutton.time);
            unsigned button = event.xbutton.button;
            if (button == Button4 || button == Button5) {
                if (event.type == ButtonRelease) {
                    break;
                }
                m.action = MouseAction::Wheel;
                m.wheelDelta = button == Button4 ? 120 : -120;
            } else if (button >= Button1 && button <= Button3) {
                m.action = event.type == ButtonPress ? MouseAction::Press : MouseAction::Release;
                m.button = button == Button1
                               ? MouseButton::Left
                               : (button == Button2 ? MouseButton::Middle : MouseButton::Right);
            } else {
                break;
            }
            sink.mouse(m);
            break;
        }
        case MotionNotify: {
            XEvent next;
            // Only the newest of a run of motions matters.
            while (XPending(display_) > 0) {
                XPeekEvent(display_, &next);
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
            break;
        }
        case EnterNotify: {
            MouseEvent m;
            m.native = id;
            m.screen = Point{event.xcrossing.x_root, event.xcrossing.y_root};
            m.modifiers = ModifiersOf(event.xcrossing.state);
            m.time = static_cast<std::uint32_t>(event.xcrossing.time);
            sink.mouse(m);
            break;
        }
        case LeaveNotify:
            if (event.xcrossing.mode == NotifyNormal && event.xcrossing.detail != NotifyInferior) {
                MouseEvent m;
                m.native = id;
                m.action = MouseAction::Leave;
                m.modifiers = ModifiersOf(event.xcrossing.state);
                m.time = static_cast<std::uint32_t>(event.xcrossing.time);
                sink.mouse(m);
            }
            break;
        case KeyPress:
        case KeyRelease: {
            x11::TranslatedKey k = x11::TranslateKey(event.xkey);
            KeyEvent e;
            e.native = id;
            e.virtualKey = k.virtualKey;
            e.scanCode = event.xkey.keycode;
            e.extended = k.extended;
            e.down = event.type == KeyPress;
            e.modifiers = ModifiersOf(event.xkey.state);
            e.time = static_cast<std::uint32_t>(event.xkey.time);
            if (e.down) {
                for (int i = 0; i < k.charCount; ++i) {
                    e.chars[i] = k.chars[i];
                }
                e.charCount = k.charCount;
            }
            if (e.virtualKey != 0) {
                sink.key(e);
            }
            break;
        }
        case ClientMessage:
            if (event.xclient.message_type == atom("WM_PROTOCOLS") &&
                static_cast<Atom>(event.xclient.data.l[0]) == atom("WM_DELETE_WINDOW")) {
                sink.closeRequested(id);
            }
            break;
        default:
            break;
    }
}

}  // namespace platform::ui::x11
