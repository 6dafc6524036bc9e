// What the X11 backend asks a running window manager (work area, supported
// requests, frames) and tells it (activation, stacking, moves). Without one
// the backend does these itself.

#include "X11Backend.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace platform::ui::x11 {

namespace {
constexpr long kMoveResizeMove = 8;
}  // namespace

// Reads at most `longs` 32-bit units of the property, and only when its type matches `type`. A
// failed request leaves the object empty, with null data and a zero count, so callers only have to
// test the count.
WindowProperty::WindowProperty(Display* display, Window window, Atom property, long longs,
                               Atom type) {
    Atom actualType = None;
    unsigned long remaining = 0;
    if (XGetWindowProperty(display, window, property, 0, longs, False, type, &actualType, &format_,
                           &count_, &remaining, &data_) != Success) {
        data_ = nullptr;
        count_ = 0;
    }
}

// Xlib allocated the buffer, so XFree releases it. A failed read left it null.
WindowProperty::~WindowProperty() {
    if (data_ != nullptr) {
        XFree(data_);
    }
}

// Without a usable hint the whole screen is the work area. Only the first four values are read (x,
// y, width, height); _NET_WORKAREA repeats them per desktop, so these belong to the first one.
Rect X11Backend::workArea() const {
    Rect area = screenRect();
    WindowProperty workArea(display_, root_, atom("_NET_WORKAREA"), 4, XA_CARDINAL);
    // Xlib returns format-32 properties as arrays of long, which is why the values are read as
    // long below.
    if (workArea.has(32) && workArea.count() >= 4) {
        const long* v = workArea.items<long>();
        Rect r = Rect::fromSize(static_cast<int>(v[0]), static_cast<int>(v[1]),
                                static_cast<int>(v[2]), static_cast<int>(v[3]));
        // An empty rectangle, e.g. a window manager that publishes all zeros, keeps the screen
        // rectangle instead.
        if (!r.isEmpty()) {
            area = r;
        }
    }
    return area;
}

bool X11Backend::hasWindowManager() const {
    // The window manager is taken to be running when the root window names exactly one supporting
    // window. Every decision below between asking the manager and acting directly rests on this
    // check.
    WindowProperty check(display_, root_, atom("_NET_SUPPORTING_WM_CHECK"), 1, XA_WINDOW);
    return check.exists() && check.count() == 1;
}

// Answers false without a window manager, so callers fall back to doing the work themselves.
// Otherwise it searches up to 4096 atoms of _NET_SUPPORTED for the named one.
bool X11Backend::supports(const char* feature) const {
    if (!hasWindowManager()) {
        return false;
    }
    const Atom wanted = atom(feature);
    WindowProperty supported(display_, root_, atom("_NET_SUPPORTED"), 4096, XA_ATOM);
    if (!supported.exists()) {
        return false;
    }
    const Atom* list = supported.items<Atom>();
    return std::find(list, list + supported.count(), wanted) != list + supported.count();
}

// Unmanaged windows are never activated. With a window manager the request goes to the root as
// _NET_ACTIVE_WINDOW with source 1, a normal application. Without one, a mapped window takes the
// input focus directly, and an unmapped one only records wantFocus.
void X11Backend::activate(NativeId native) {
    Native* w = find(native);
    if (w == nullptr || w->unmanaged) {
        return;
    }
    if (hasWindowManager()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w->xid;
        e.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else if (w->mapped) {
        XSetInputFocus(display_, w->xid, RevertToParent, CurrentTime);
    } else {
        w->wantFocus = true;
    }
    // Flushed so the request leaves at once instead of waiting for the next event read.
    XFlush(display_);
}

// Without a window manager, XRestackWindows puts the first window on top and each later one below
// its predecessor, which matches frontToBack; ids with no window are dropped.
void X11Backend::restack(const std::vector<NativeId>& frontToBack) {
    if (!hasWindowManager()) {
        std::vector<Window> order;
        for (NativeId id : frontToBack) {
            if (Native* w = find(id)) {
                order.push_back(w->xid);
            }
        }
        if (!order.empty()) {
            XRestackWindows(display_, order.data(), static_cast<int>(order.size()));
        }
    } else {
        // Managed windows are stacked by the window manager; our unmanaged
        // ones (shadows) go right behind the frame of the window before them.
        for (size_t i = 1; i < frontToBack.size(); ++i) {
            // Only an unmanaged window directly after a managed one moves. For [A, shadowOfA, B],
            // shadowOfA goes below A's frame, and B, being managed, is left to the window manager.
            Native* w = find(frontToBack[i]);
            Native* above = find(frontToBack[i - 1]);
            if (w == nullptr || above == nullptr || !w->unmanaged || above->unmanaged) {
                continue;
            }
            XWindowChanges changes{};
            changes.sibling = frameOf(above->xid);
            changes.stack_mode = Below;
            XConfigureWindow(display_, w->xid, CWSibling | CWStackMode, &changes);
        }
    }
    XFlush(display_);
}

// Hands an interactive move to the window manager, and returns false when the window is unknown or
// the manager does not support it, so the caller can move the window itself. The pointer grab is
// released first, since the manager has to grab the pointer for the move.
bool X11Backend::beginMove(NativeId native, Point screen) {
    Native* w = find(native);
    if (w == nullptr || !supports("_NET_WM_MOVERESIZE")) {
        return false;
    }
    XUngrabPointer(display_, CurrentTime);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w->xid;
    e.xclient.message_type = atom("_NET_WM_MOVERESIZE");
    e.xclient.format = 32;
    // The words are root x, root y, the direction (move), the button held, and source 1, a normal
    // application.
    e.xclient.data.l[0] = screen.x;
    e.xclient.data.l[1] = screen.y;
    e.xclient.data.l[2] = kMoveResizeMove;
    e.xclient.data.l[3] = Button1;
    e.xclient.data.l[4] = 1;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display_);
    return true;
}

// Walks up the parent chain until the next parent is the root and returns that top-level ancestor.
// That is the manager's frame when the window was reparented, and the window itself when it was
// not. The walk is capped at 16 levels, and a failed query returns the last window reached.
Window X11Backend::frameOf(Window window) const {
    Window current = window;
    for (int depth = 0; depth < 16; ++depth) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, current, &rootReturn, &parent, &children, &count) == 0) {
            break;
        }
        // XQueryTree allocates the child list even though only the parent is needed here.
        if (children != nullptr) {
            XFree(children);
        }
        if (parent == root_ || parent == 0) {
            break;
        }
        current = parent;
    }
    return current;
}

// Returns the first window, from the top of the stack down, whose _QUIBEX_WINDOW_CLASS equals
// windowClass and whose _NET_WM_PID is not this process. It returns 0 when none is found or the
// query fails. Windows without the property are searched up to `depth` more levels down.
Window X11Backend::findForeign(Window parent, const std::string& windowClass, int depth) const {
    Window rootReturn = 0;
    Window parentReturn = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, parent, &rootReturn, &parentReturn, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    // Front first: the topmost such window is the one a person last used.
    for (unsigned i = count; i-- > 0 && found == 0;) {
        const Window window = children[i];
        WindowProperty name(display_, window, atom("_QUIBEX_WINDOW_CLASS"), 256,
                            atom("UTF8_STRING"));
        if (name.has(8)) {
            const std::string value(name.items<char>(), name.count());
            WindowProperty pid(display_, window, atom("_NET_WM_PID"), 1, XA_CARDINAL);
            // A window of this same process carries the same class, so the pid check keeps it from
            // being found instead of another instance's window.
            const bool ours = pid.has(32) && pid.count() == 1 && *pid.items<long>() == getpid();
            if (value == windowClass && !ours) {
                found = window;
            }
        } else if (depth > 0) {
            // A window manager's frame holds the client window.
            found = findForeign(window, windowClass, depth - 1);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// Looks for another instance's window of this class up to two levels below the root (frame, then
// client). Returns false when none is found, otherwise restores, raises and focuses it.
bool X11Backend::bringForeignWindowToFront(const std::wstring& windowClass) {
    constexpr int kFrameDepth = 2;
    constexpr long kSourcePager = 2;  // on the user's behalf: they started us again
    const Window window = findForeign(root_, platform::WideToUtf8(windowClass), kFrameDepth);
    if (window == 0) {
        return false;
    }
    if (hasWindowManager()) {
        // Mapping an iconic client asks the window manager to restore it;
        // activation raises and focuses it.
        XMapWindow(display_, window);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
        e.xclient.format = 32;
        e.xclient.data.l[0] = kSourcePager;
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XMapRaised(display_, window);
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    }
    // XSync waits until the server has handled the requests, so they take effect before this call
    // returns.
    XSync(display_, False);
    return true;
}

// False whenever no 32-bit ARGB visual was found. Otherwise true only while some client owns the
// compositing selection of this screen, e.g. "_NET_WM_CM_S0" for screen 0.
bool X11Backend::layeredWindowsAvailable() {
    if (!argbFound_) {
        return false;
    }
    // A compositing manager owns this selection while it runs; without one
    // the server shows an ARGB window's transparent pixels as black.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(screen_);
    Atom atom = XInternAtom(display_, selection.c_str(), False);
    return XGetSelectionOwner(display_, atom) != 0;
}

}  // namespace platform::ui::x11
