// The X11 backend: one X window per top-level window, pixels put from the
// window system's surfaces, the shape extension for regions and click-through,
// a 32-bit ARGB visual for layered windows, and the window manager's
// conventions (frames, move requests, icons, work area) when one runs. This
// file opens and closes the display and reads its events.

#include "X11Backend.h"

#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace platform::ui {

namespace x11 {

namespace {

int IgnoreXError(Display* display, XErrorEvent* error) {
    // Focus and stacking requests can race with the window manager; such
    // refusals are not failures of the program.
    if (std::getenv("QUIBEX_X11_DEBUG") != nullptr) {
        char text[256];
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "X11: %s (request %d)\n", text, error->request_code);
    }
    return 0;
}

}  // namespace

X11Backend::X11Backend(Display* display) : display_(display) {
    screen_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screen_);
    XSetErrorHandler(IgnoreXError);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    int eventBase = 0;
    int errorBase = 0;
    hasShape_ = XShapeQueryExtension(display_, &eventBase, &errorBase) != 0;
    argbFound_ = XMatchVisualInfo(display_, screen_, 32, TrueColor, &argb_) != 0;
    if (argbFound_) {
        argbColormap_ = XCreateColormap(display_, root_, argb_.visual, AllocNone);
    }
    // One round trip for all the names instead of one each.
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_NET_WM_ICON",
                           "_MOTIF_WM_HINTS",
                           "_NET_WORKAREA",
                           "_NET_SUPPORTED",
                           "_NET_WM_MOVERESIZE",
                           "_NET_ACTIVE_WINDOW",
                           "_QUIBEX_WINDOW_CLASS",
                           "WM_STATE",
                           "_NET_WM_WINDOW_OPACITY",
                           "_NET_SUPPORTING_WM_CHECK",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_PID"};
    constexpr int kNameCount = static_cast<int>(sizeof names / sizeof names[0]);
    Atom interned[kNameCount] = {};
    XInternAtoms(display_, const_cast<char**>(names), kNameCount, False, interned);
    for (int i = 0; i < kNameCount; ++i) {
        atoms_[names[i]] = interned[i];
    }
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    helper_ = XCreateWindow(display_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, CWOverrideRedirect, &attrs);
    clipboard_ = std::make_unique<x11::X11Clipboard>(display_, helper_);
    XFlush(display_);
}

X11Backend::~X11Backend() {
    for (auto& [id, w] : windows_) {
        XFreeGC(display_, w.gc);
        XDestroyWindow(display_, w.xid);
    }
    for (Cursor c : cursors_) {
        if (c != 0) {
            XFreeCursor(display_, c);
        }
    }
    clipboard_.reset();
    XDestroyWindow(display_, helper_);
    if (argbFound_) {
        XFreeColormap(display_, argbColormap_);
    }
    XCloseDisplay(display_);
}

Cursor X11Backend::cursorFor(UiCursor shape) {
    // Each shape is looked up in the cursor theme when first shown, not all
    // of them before the first window.
    static constexpr unsigned kFontShapes[] = {XC_left_ptr,
                                               XC_xterm,
                                               XC_hand2,
                                               XC_watch,
                                               XC_fleur,
                                               XC_sb_h_double_arrow,
                                               XC_sb_v_double_arrow,
                                               XC_bottom_right_corner,
                                               XC_bottom_left_corner};
    static_assert(sizeof kFontShapes / sizeof kFontShapes[0] == kCursorShapes);
    const auto index = static_cast<std::size_t>(shape);
    if (index >= kCursorShapes) {
        return 0;
    }
    if (cursors_[index] == 0) {
        cursors_[index] = XCreateFontCursor(display_, kFontShapes[index]);
    }
    return cursors_[index];
}

Rect X11Backend::screenRect() const {
    return Rect{0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
}

void X11Backend::dispatchEvents(BackendEvents& sink) {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        handle(event, sink);
    }
}

}  // namespace x11

std::unique_ptr<Backend> CreateX11Backend(std::string& error) {
    const char* name = std::getenv("DISPLAY");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error =
            std::string("cannot open the X display \"") + (name ? name : "") +
            "\": no graphical session is reachable (set DISPLAY, or QUIBEX_UI_BACKEND=headless)";
        return nullptr;
    }
    return std::make_unique<x11::X11Backend>(display);
}

}  // namespace platform::ui
