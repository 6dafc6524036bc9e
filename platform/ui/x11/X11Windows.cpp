// The X11 backend's native windows: creation, placement, decoration, shape,
// icons, opacity, cursors and their pixels.

#include "X11Backend.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace platform::ui::x11 {

// The requested position and size come from options. Width and height are raised to at least 1,
// because the server rejects a zero size. The chosen depth is stored in w for present().
Window X11Backend::createXWindow(Native& w, const NativeWindowOptions& options) {
    XSetWindowAttributes attrs{};
    unsigned long mask = CWEventMask | CWOverrideRedirect | CWBitGravity;
    attrs.event_mask = kEventMask;
    // With override-redirect set, the window manager neither reparents nor decorates the window,
    // which is what makes it unmanaged.
    attrs.override_redirect = options.unmanaged ? True : False;
    // North-west bit gravity keeps the existing contents at the top-left on a resize, instead of
    // discarding them.
    attrs.bit_gravity = NorthWestGravity;
    Visual* visual = DefaultVisual(display_, screen_);
    int depth = DefaultDepth(display_, screen_);
    if (w.argb) {
        // A 32-bit visual that differs from the root's needs its own colormap and an explicit
        // border pixel, or XCreateWindow fails with BadMatch. A zero background makes unpainted
        // pixels fully transparent.
        visual = argb_.visual;
        depth = 32;
        attrs.colormap = argbColormap_;
        attrs.border_pixel = 0;
        attrs.background_pixel = 0;
        mask |= CWColormap | CWBorderPixel | CWBackPixel;
    } else {
        // With no background pixmap the server does not clear exposed areas, so nothing flashes
        // before the next present().
        attrs.background_pixmap = None;
        mask |= CWBackPixmap;
    }
    w.depth = depth;
    return XCreateWindow(display_, root_, options.rect.left, options.rect.top,
                         static_cast<unsigned>(std::max(options.rect.width(), 1)),
                         static_cast<unsigned>(std::max(options.rect.height(), 1)), 0, depth,
                         InputOutput, visual, mask, &attrs);
}

void X11Backend::describeToWindowManager(Window xid, const NativeWindowOptions& options) {
    Atom deleteWindow = atom("WM_DELETE_WINDOW");
    // With WM_DELETE_WINDOW listed, the close button sends a client message instead of killing the
    // connection.
    XSetWMProtocols(display_, xid, &deleteWindow, 1);
    XSizeHints hints{};
    // Both user- and program-specified flags are set so the window manager keeps the requested
    // position and size.
    hints.flags = USPosition | PPosition | USSize | PSize;
    hints.x = options.rect.left;
    hints.y = options.rect.top;
    hints.width = options.rect.width();
    hints.height = options.rect.height();
    XSetWMNormalHints(display_, xid, &hints);
    XClassHint classHint{const_cast<char*>("quibex"), const_cast<char*>("Quibex")};
    XSetClassHint(display_, xid, &classHint);
    const std::string className = platform::WideToUtf8(options.className);
    // This class property and the pid below are what findForeign() reads to recognise another
    // instance's window.
    XChangeProperty(display_, xid, atom("_QUIBEX_WINDOW_CLASS"), atom("UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(className.data()),
                    static_cast<int>(className.size()));
    long pid = static_cast<long>(getpid());
    XChangeProperty(display_, xid, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    // Owner id 0 means no owner. An owner id with no window is ignored. Otherwise the window
    // manager treats this window as transient for the owner's X window.
    if (options.owner != 0) {
        if (auto it = windows_.find(options.owner); it != windows_.end()) {
            XSetTransientForHint(display_, xid, it->second.xid);
        }
    }
}

NativeId X11Backend::createWindow(const NativeWindowOptions& options) {
    Native w;
    // Per-pixel alpha falls back to an ordinary window when no ARGB visual was found.
    w.argb = options.perPixelAlpha && argbFound_;
    w.unmanaged = options.unmanaged;
    w.rect = options.rect;
    w.xid = createXWindow(w, options);
    w.gc = XCreateGC(display_, w.xid, 0, nullptr);
    describeToWindowManager(w.xid, options);
    // An empty input shape lets every pointer event pass through to whatever lies below. This
    // needs the SHAPE extension and is skipped without it.
    if (options.clickThrough && hasShape_) {
        XShapeCombineRectangles(display_, w.xid, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    }
    // The window is registered under both keys before setDecorated and setTitle run, because those
    // look it up by id and return early for an unknown one.
    NativeId id = ++lastId_;
    windows_[id] = w;
    byXid_[w.xid] = id;
    setDecorated(id, options.decorated);
    setTitle(id, options.title);
    return id;
}

void X11Backend::destroyWindow(NativeId native) {
    auto it = windows_.find(native);
    if (it == windows_.end()) {
        return;
    }
    // The GC is freed while its window still exists. Both lookup tables lose the entry, so find()
    // and byXid_ no longer see it.
    XFreeGC(display_, it->second.gc);
    XDestroyWindow(display_, it->second.xid);
    byXid_.erase(it->second.xid);
    windows_.erase(it);
    XFlush(display_);
}

void X11Backend::showWindow(NativeId native, bool visible, bool activate) {
    Native* w = find(native);
    if (w == nullptr) {
        return;
    }
    // Only a managed window shown with activate asks for focus; hiding always clears the request.
    if (visible) {
        w->wantFocus = activate && !w->unmanaged;
        XMapWindow(display_, w->xid);
    } else {
        w->wantFocus = false;
        if (w->unmanaged) {
            XUnmapWindow(display_, w->xid);
        } else {
            // XWithdrawWindow unmaps the window and also tells the root, so the window manager
            // drops it instead of keeping it iconic.
            XWithdrawWindow(display_, w->xid, screen_);
        }
    }
    XFlush(display_);
}

void X11Backend::setMinimized(NativeId native, bool minimized) {
    Native* w = find(native);
    if (w == nullptr) {
        return;
    }
    if (minimized) {
        XIconifyWindow(display_, w->xid, screen_);
    } else {
        // Restoring is done by mapping the iconified window again.
        XMapWindow(display_, w->xid);
    }
    XFlush(display_);
}

void X11Backend::setGeometry(NativeId native, const Rect& rect) {
    Native* w = find(native);
    if (w == nullptr) {
        return;
    }
    // The requested rectangle is stored as given, while the server gets at least 1×1.
    w->rect = rect;
    XMoveResizeWindow(display_, w->xid, rect.left, rect.top,
                      static_cast<unsigned>(std::max(rect.width(), 1)),
                      static_cast<unsigned>(std::max(rect.height(), 1)));
    XFlush(display_);
}

void X11Backend::setTitle(NativeId native, const std::wstring& title) {
    Native* w = find(native);
    if (w == nullptr) {
        return;
    }
    std::string utf8 = platform::WideToUtf8(title);
    // The title goes into both the UTF-8 _NET_WM_NAME and the legacy WM_NAME, so window managers
    // that read only one of them still show it.
    XChangeProperty(display_, w->xid, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    XStoreName(display_, w->xid, utf8.c_str());
}

void X11Backend::setDecorated(NativeId native, bool decorated) {
    Native* w = find(native);
    if (w == nullptr) {
        return;
    }
    // Motif hints: flags (decorations given), functions, decorations, input mode, status.
    long hints[5] = {2, 0, decorated ? 1 : 0, 0, 0};
    // The property's type is the _MOTIF_WM_HINTS atom itself, and the five values are written in
    // format 32.
    XChangeProperty(display_, w->xid, atom("_MOTIF_WM_HINTS"), atom("_MOTIF_WM_HINTS"), 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
}

void X11Backend::setShape(NativeId native, const Region* region) {
    Native* w = find(native);
    if (w == nullptr || !hasShape_) {
        return;
    }
    // A null region removes the bounding shape, making the window rectangular again.
    if (region == nullptr) {
        XShapeCombineMask(display_, w->xid, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        std::vector<XRectangle> rects;
        // Each rectangle of the region becomes one XRectangle, in window coordinates.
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

// Builds the _NET_WM_ICON array: for each icon its width, its height, then width×height ARGB
// pixels row by row. All sizes go into one property, and an empty list writes an empty one.
void X11Backend::setIcons(NativeId native, const std::vector<const Surface*>& icons) {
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
                    // Undoes premultiplication with rounding: alpha 128 and channel 64 give
                    // (64·255 + 64) / 128 = 128. Fully transparent pixels become 0, and results
                    // are capped at 255.
                    return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a);
                };
                data.push_back(static_cast<long>((a << 24) | (straight((p >> 16) & 0xFF) << 16) |
                                                 (straight((p >> 8) & 0xFF) << 8) |
                                                 straight(p & 0xFF)));
            }
        }
    }
    XChangeProperty(display_, w->xid, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(display_);
}

void X11Backend::setOpacity(NativeId native, std::uint8_t alpha) {
    Native* w = find(native);
    if (w == nullptr) {
        return;
    }
    // Multiplying by 0x01010101 repeats the byte in all four bytes. 255 gives 0xFFFFFFFF, the full
    // 32-bit range, and 0x80 gives 0x80808080.
    long value = static_cast<long>(static_cast<unsigned long>(alpha) * 0x01010101ul);
    XChangeProperty(display_, w->xid, atom("_NET_WM_WINDOW_OPACITY"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    XFlush(display_);
}

void X11Backend::setCursor(NativeId native, UiCursor shape) {
    Native* w = find(native);
    // An unchanged shape returns early, so repeated calls during pointer motion send nothing to
    // the server.
    if (w == nullptr || w->cursor == shape) {
        return;
    }
    w->cursor = shape;
    XDefineCursor(display_, w->xid, cursorFor(shape));
    XFlush(display_);
}

void X11Backend::present(NativeId native, const Surface& pixels, const Rect& dirty) {
    Native* w = find(native);
    // The dirty rectangle is clipped to the surface first. On a 100×100 surface, {-10, -10, 40,
    // 40} becomes {0, 0, 40, 40}, and a rectangle fully outside draws nothing.
    Rect area = dirty.intersected(Rect{0, 0, pixels.width(), pixels.height()});
    if (w == nullptr || area.isEmpty()) {
        return;
    }
    Visual* visual = w->argb ? argb_.visual : DefaultVisual(display_, screen_);
    // The image wraps the surface's own bytes without copying them. It is described with the depth
    // and visual the window was created with, 32-bit padding, and the surface's stride as bytes
    // per line.
    XImage* image = XCreateImage(display_, visual, static_cast<unsigned>(w->depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<std::uint8_t*>(pixels.bits())),
                                 static_cast<unsigned>(pixels.width()),
                                 static_cast<unsigned>(pixels.height()), 32, pixels.stride());
    if (image == nullptr) {
        return;
    }
    // Only the clipped area is sent, at the same coordinates on the surface and in the window.
    XPutImage(display_, w->xid, w->gc, image, area.left, area.top, area.left, area.top,
              static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()));
    image->data = nullptr;  // the surface keeps its pixels
    XDestroyImage(image);
    XFlush(display_);
}

// Returns nullptr for an unknown id, and every caller above checks for that before use.
X11Backend::Native* X11Backend::find(NativeId id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

}  // namespace platform::ui::x11
