// The X11 backend: one X window per top-level window, pixels put from the
// window system's surfaces, the shape extension for regions and click-through,
// a 32-bit ARGB visual for layered windows, and the window manager's
// conventions (frames, move requests, icons, work area) when one runs.

// Our headers come before Xlib's, whose macros (None, Bool, Status) would
// otherwise rewrite them.
#include "../Backend.h"
#include "../src/TextEngine.h"

// X.h takes the name CursorShape for a macro.
namespace platform::ui {
using UiCursor = CursorShape;
}

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "X11Clipboard.h"
#include "X11Keyboard.h"

namespace platform::ui {

namespace {

constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | StructureNotifyMask | FocusChangeMask;
constexpr long kMoveResizeMove = 8;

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

class X11Backend : public Backend {
public:
    explicit X11Backend(Display* display) : display_(display) {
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
        for (const char* name :
             {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_ICON",
              "_MOTIF_WM_HINTS", "_NET_WORKAREA", "_NET_SUPPORTED", "_NET_WM_MOVERESIZE",
              "_NET_ACTIVE_WINDOW", "_NET_WM_WINDOW_OPACITY", "_NET_SUPPORTING_WM_CHECK",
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

    ~X11Backend() override {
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

    const char* name() const override { return "x11"; }

    Rect screenRect() const override {
        return Rect{0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
    }

    Rect workArea() const override {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        Rect area = screenRect();
        if (XGetWindowProperty(display_, root_, atom("_NET_WORKAREA"), 0, 4, False, XA_CARDINAL,
                               &type, &format, &count, &remaining, &data) == Success &&
            data != nullptr) {
            if (format == 32 && count >= 4) {
                const long* v = reinterpret_cast<const long*>(data);
                Rect r = Rect::fromSize(static_cast<int>(v[0]), static_cast<int>(v[1]),
                                        static_cast<int>(v[2]), static_cast<int>(v[3]));
                if (!r.isEmpty()) {
                    area = r;
                }
            }
            XFree(data);
        }
        return area;
    }

    NativeId createWindow(const NativeWindowOptions& options) override {
        Native w;
        w.argb = options.perPixelAlpha && argbFound_;
        w.unmanaged = options.unmanaged;
        XSetWindowAttributes attrs{};
        unsigned long mask = CWEventMask | CWOverrideRedirect | CWBitGravity;
        attrs.event_mask = kEventMask;
        attrs.override_redirect = options.unmanaged ? True : False;
        attrs.bit_gravity = NorthWestGravity;
        Visual* visual = DefaultVisual(display_, screen_);
        int depth = DefaultDepth(display_, screen_);
        if (w.argb) {
            visual = argb_.visual;
            depth = 32;
            attrs.colormap = argbColormap_;
            attrs.border_pixel = 0;
            attrs.background_pixel = 0;
            mask |= CWColormap | CWBorderPixel | CWBackPixel;
        } else {
            attrs.background_pixmap = None;
            mask |= CWBackPixmap;
        }
        w.depth = depth;
        w.rect = options.rect;
        w.xid = XCreateWindow(display_, root_, options.rect.left, options.rect.top,
                              static_cast<unsigned>(std::max(options.rect.width(), 1)),
                              static_cast<unsigned>(std::max(options.rect.height(), 1)), 0, depth,
                              InputOutput, visual, mask, &attrs);
        w.gc = XCreateGC(display_, w.xid, 0, nullptr);
        Atom deleteWindow = atom("WM_DELETE_WINDOW");
        XSetWMProtocols(display_, w.xid, &deleteWindow, 1);
        XSizeHints hints{};
        hints.flags = USPosition | PPosition | USSize | PSize;
        hints.x = options.rect.left;
        hints.y = options.rect.top;
        hints.width = options.rect.width();
        hints.height = options.rect.height();
        XSetWMNormalHints(display_, w.xid, &hints);
        XClassHint classHint{const_cast<char*>("quibex"), const_cast<char*>("Quibex")};
        XSetClassHint(display_, w.xid, &classHint);
        long pid = static_cast<long>(getpid());
        XChangeProperty(display_, w.xid, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        if (options.owner != 0) {
            if (auto it = windows_.find(options.owner); it != windows_.end()) {
                XSetTransientForHint(display_, w.xid, it->second.xid);
            }
        }
        if (options.clickThrough && hasShape_) {
            XShapeCombineRectangles(display_, w.xid, ShapeInput, 0, 0, nullptr, 0, ShapeSet,
                                    Unsorted);
        }
        NativeId id = ++lastId_;
        windows_[id] = w;
        byXid_[w.xid] = id;
        setDecorated(id, options.decorated);
        setTitle(id, options.title);
        return id;
    }

    void destroyWindow(NativeId native) override {
        auto it = windows_.find(native);
        if (it == windows_.end()) {
            return;
        }
        XFreeGC(display_, it->second.gc);
        XDestroyWindow(display_, it->second.xid);
        byXid_.erase(it->second.xid);
        windows_.erase(it);
        XFlush(display_);
    }

    void showWindow(NativeId native, bool visible, bool activate) override {
        Native* w = find(native);
        if (w == nullptr) {
            return;
        }
        if (visible) {
            w->wantFocus = activate && !w->unmanaged;
            XMapWindow(display_, w->xid);
        } else {
            w->wantFocus = false;
            if (w->unmanaged) {
                XUnmapWindow(display_, w->xid);
            } else {
                XWithdrawWindow(display_, w->xid, screen_);
            }
        }
        XFlush(display_);
    }

    void setMinimized(NativeId native, bool minimized) override {
        Native* w = find(native);
        if (w == nullptr) {
            return;
        }
        if (minimized) {
            XIconifyWindow(display_, w->xid, screen_);
        } else {
            XMapWindow(display_, w->xid);
        }
        XFlush(display_);
    }

    void setGeometry(NativeId native, const Rect& rect) override {
        Native* w = find(native);
        if (w == nullptr) {
            return;
        }
        w->rect = rect;
        XMoveResizeWindow(display_, w->xid, rect.left, rect.top,
                          static_cast<unsigned>(std::max(rect.width(), 1)),
                          static_cast<unsigned>(std::max(rect.height(), 1)));
        XFlush(display_);
    }

    void setTitle(NativeId native, const std::wstring& title) override {
        Native* w = find(native);
        if (w == nullptr) {
            return;
        }
        std::string utf8 = Utf16ToUtf8(title);
        XChangeProperty(display_, w->xid, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()),
                        static_cast<int>(utf8.size()));
        XStoreName(display_, w->xid, utf8.c_str());
    }

    void setDecorated(NativeId native, bool decorated) override {
        Native* w = find(native);
        if (w == nullptr) {
            return;
        }
        // Motif hints: flags (decorations given), functions, decorations, input mode, status.
        long hints[5] = {2, 0, decorated ? 1 : 0, 0, 0};
        XChangeProperty(display_, w->xid, atom("_MOTIF_WM_HINTS"), atom("_MOTIF_WM_HINTS"), 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
    }

    void setShape(NativeId native, const Region* region) override {
        Native* w = find(native);
        if (w == nullptr || !hasShape_) {
            return;
        }
        if (region == nullptr) {
            XShapeCombineMask(display_, w->xid, ShapeBounding, 0, 0, None, ShapeSet);
        } else {
            std::vector<XRectangle> rects;
            for (const Rect& r : region->rects()) {
                rects.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                           static_cast<unsigned short>(r.width()),
                                           static_cast<unsigned short>(r.height())});
            }
            XShapeCombineRectangles(display_, w->xid, ShapeBounding, 0, 0, rects.data(),
                                    static_cast<int>(rects.size()), ShapeSet, YXBanded);
        }
        XFlush(display_);
    }

    void setIcons(NativeId native, const std::vector<const Surface*>& icons) override {
        Native* w = find(native);
        if (w == nullptr) {
            return;
        }
        std::vector<long> data;
        for (const Surface* icon : icons) {
            data.push_back(icon->width());
            data.push_back(icon->height());
            for (int y = 0; y < icon->height(); ++y) {
                for (int x = 0; x < icon->width(); ++x) {
                    std::uint32_t p = icon->pixel(x, y);
                    std::uint32_t a = p >> 24;
                    auto straight = [a](std::uint32_t c) {
                        return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a);
                    };
                    data.push_back(
                        static_cast<long>((a << 24) | (straight((p >> 16) & 0xFF) << 16) |
                                          (straight((p >> 8) & 0xFF) << 8) | straight(p & 0xFF)));
                }
            }
        }
        XChangeProperty(display_, w->xid, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
        XFlush(display_);
    }

    void setOpacity(NativeId native, std::uint8_t alpha) override {
        Native* w = find(native);
        if (w == nullptr) {
            return;
        }
        long value = static_cast<long>(static_cast<unsigned long>(alpha) * 0x01010101ul);
        XChangeProperty(display_, w->xid, atom("_NET_WM_WINDOW_OPACITY"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
        XFlush(display_);
    }

    void setCursor(NativeId native, UiCursor shape) override {
        Native* w = find(native);
        if (w == nullptr || w->cursor == shape) {
            return;
        }
        w->cursor = shape;
        XDefineCursor(display_, w->xid, cursors_[static_cast<int>(shape)]);
        XFlush(display_);
    }

    void activate(NativeId native) override {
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
            XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &e);
        } else if (w->mapped) {
            XSetInputFocus(display_, w->xid, RevertToParent, CurrentTime);
        } else {
            w->wantFocus = true;
        }
        XFlush(display_);
    }

    void restack(const std::vector<NativeId>& frontToBack) override {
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

    void present(NativeId native, const Surface& pixels, const Rect& dirty) override {
        Native* w = find(native);
        Rect area = dirty.intersected(Rect{0, 0, pixels.width(), pixels.height()});
        if (w == nullptr || area.isEmpty()) {
            return;
        }
        Visual* visual = w->argb ? argb_.visual : DefaultVisual(display_, screen_);
        XImage* image =
            XCreateImage(display_, visual, static_cast<unsigned>(w->depth), ZPixmap, 0,
                         reinterpret_cast<char*>(const_cast<std::uint8_t*>(pixels.bits())),
                         static_cast<unsigned>(pixels.width()),
                         static_cast<unsigned>(pixels.height()), 32, pixels.stride());
        if (image == nullptr) {
            return;
        }
        XPutImage(display_, w->xid, w->gc, image, area.left, area.top, area.left, area.top,
                  static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
        image->data = nullptr;  // the surface keeps its pixels
        XDestroyImage(image);
        XFlush(display_);
    }

    bool beginMove(NativeId native, Point screen) override {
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
        e.xclient.data.l[0] = screen.x;
        e.xclient.data.l[1] = screen.y;
        e.xclient.data.l[2] = kMoveResizeMove;
        e.xclient.data.l[3] = Button1;
        e.xclient.data.l[4] = 1;
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(display_);
        return true;
    }

    int eventFd() const override { return ConnectionNumber(display_); }

    void dispatchEvents(BackendEvents& sink) override {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event, sink);
        }
    }

    std::optional<std::wstring> clipboardText() override { return clipboard_->text(); }
    bool setClipboardText(const std::wstring& text) override { return clipboard_->setText(text); }

private:
    struct Native {
        Window xid = 0;
        GC gc = nullptr;
        int depth = 24;
        bool argb = false;
        bool unmanaged = false;
        bool mapped = false;
        bool wantFocus = false;
        Rect rect;
        UiCursor cursor = UiCursor::Arrow;
    };

    Atom atom(const char* name) const { return atoms_.at(name); }

    Native* find(NativeId id) {
        auto it = windows_.find(id);
        return it == windows_.end() ? nullptr : &it->second;
    }

    bool hasWindowManager() const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display_, root_, atom("_NET_SUPPORTING_WM_CHECK"), 0, 1, False,
                               XA_WINDOW, &type, &format, &count, &remaining, &data) == Success &&
            data != nullptr) {
            found = count == 1;
            XFree(data);
        }
        return found;
    }

    bool supports(const char* feature) const {
        if (!hasWindowManager()) {
            return false;
        }
        Atom wanted = atom(feature);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display_, root_, atom("_NET_SUPPORTED"), 0, 4096, False, XA_ATOM,
                               &type, &format, &count, &remaining, &data) == Success &&
            data != nullptr) {
            const Atom* list = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i) {
                found = found || list[i] == wanted;
            }
            XFree(data);
        }
        return found;
    }

    Window frameOf(Window window) const {
        Window current = window;
        for (int depth = 0; depth < 16; ++depth) {
            Window rootReturn = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display_, current, &rootReturn, &parent, &children, &count) == 0) {
                break;
            }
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

    void handle(XEvent& event, BackendEvents& sink) {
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
                sink.exposed(id, Rect::fromSize(event.xexpose.x, event.xexpose.y,
                                                event.xexpose.width, event.xexpose.height));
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
                break;
            case UnmapNotify:
                w.mapped = false;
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
                    m.action =
                        event.type == ButtonPress ? MouseAction::Press : MouseAction::Release;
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
                if (event.xcrossing.mode == NotifyNormal &&
                    event.xcrossing.detail != NotifyInferior) {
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

    Display* display_;
    int screen_ = 0;
    Window root_ = 0;
    Window helper_ = 0;
    bool hasShape_ = false;
    bool argbFound_ = false;
    XVisualInfo argb_{};
    Colormap argbColormap_ = 0;
    std::unordered_map<std::string, Atom> atoms_;
    Cursor cursors_[9] = {};
    std::unordered_map<NativeId, Native> windows_;
    std::unordered_map<Window, NativeId> byXid_;
    NativeId lastId_ = 0;
    std::unique_ptr<x11::X11Clipboard> clipboard_;
};

}  // namespace

std::unique_ptr<Backend> CreateX11Backend(std::string& error) {
    const char* name = std::getenv("DISPLAY");
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error =
            std::string("cannot open the X display \"") + (name ? name : "") +
            "\": no graphical session is reachable (set DISPLAY, or QUIBEX_UI_BACKEND=headless)";
        return nullptr;
    }
    return std::make_unique<X11Backend>(display);
}

}  // namespace platform::ui
