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
    for (const char* name : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING",
                             "_NET_WM_ICON", "_MOTIF_WM_HINTS", "_NET_WORKAREA", "_NET_SUPPORTED",
                             "_NET_WM_MOVERESIZE", "_NET_ACTIVE_WINDOW", "_QUIBEX_WINDOW_CLASS",
                             "WM_STATE", "_NET_WM_WINDOW_OPACITY", "_NET_SUPPORTING_WM_CHECK",
                             "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_PID"}) {
        atoms_[name] = XInternAtom(display_, name, False);
    }
    cursors_[static_cast<int>(UiCursor::Arrow)] = XCreateFontCursor(display_, XC_left_ptr);
    cursors_[static_cast<int>(UiCursor::IBeam)] = XCreateFontCursor(display_, XC_xterm);
    cursors_[static_cast<int>(UiCursor::Hand)] = XCreateFontCursor(display_, XC_hand2);
    cursors_[static_cast<int>(UiCursor::Wait)] = XCreateFontCursor(display_, XC_watch);
    cursors_[static_cast<int>(UiCursor::SizeAll)] = XCreateFontCursor(display_, XC_fleur);
    cursors_[static_cast<int>(UiCursor::SizeWestEast)] =
        XCreateFontCursor(display_, XC_sb_h_double_arrow);
    cursors_[static_cast<int>(UiCursor::SizeNorthSouth)] =
        XCreateFontCursor(display_, XC_sb_v_double_arrow);
    cursors_[static_cast<int>(UiCursor::SizeNorthWestSouthEast)] =
        XCreateFontCursor(display_, XC_bottom_right_corner);
    cursors_[static_cast<int>(UiCursor::SizeNorthEastSouthWest)] =
        XCreateFontCursor(display_, XC_bottom_left_corner);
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
