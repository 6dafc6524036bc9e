// Showing, hiding, moving and sizing windows; their rectangles, regions,
// icons, monitors and layered surfaces.

#include <algorithm>

#include "WindowSystem.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

using namespace detail;

namespace {

// Gives a top-level window a surface the size of its new rectangle; a child window returns
// untouched. The overlapping top-left block is copied row by row: going from 800×600 to 640×700
// copies 640 pixels of each of the first 600 rows, and the rest of the new surface stays as the
// Surface constructor made it.
void ResizeSurface(WindowRecord* r) {
    if (r->isChild()) {
        return;
    }
    Surface resized(r->rect.width(), r->rect.height());
    const Surface& old = r->surface;
    int w = std::min(old.width(), resized.width());
    int h = std::min(old.height(), resized.height());
    for (int y = 0; y < h; ++y) {
        std::copy(old.row(y), old.row(y) + w, resized.row(y));
    }
    r->surface = std::move(resized);
    // The whole new surface is marked dirty, not just the part that grew, so all of it is
    // presented again.
    r->dirty = Rect{0, 0, r->rect.width(), r->rect.height()};
}

// What a change of place did, for the messages that follow it.
struct PositionChange {
    // Set when the top-left corner changed; SendPositionChanged adds the no-move flag when it is
    // false.
    bool moved = false;
    // Set when width or height changed, or when RecalculateFrame reports new client insets; when
    // false, the no-size flag is added to the report.
    bool sized = false;
    // Set only by SetPosition after Restack. It makes SetPosition restack the backend windows once
    // the lock is released.
    bool restacked = false;
};

// The rectangle asked for, with what the flags keep of the old one.
Rect FittedRect(const Rect& old, Rect wanted, unsigned flags) {
    // With no-move, the wanted rectangle keeps its size but slides to the old corner: old at
    // (10,20) and wanted (100,100)-(300,250) give (10,20)-(210,170).
    if ((flags & kPosNoMove) != 0) {
        wanted = wanted.offsetBy(old.left - wanted.left, old.top - wanted.top);
    }
    // With no-size, the old width and height are laid out from the corner chosen above, so both
    // flags together return the old rectangle.
    if ((flags & kPosNoSize) != 0) {
        wanted.right = wanted.left + old.width();
        wanted.bottom = wanted.top + old.height();
    }
    // A negative width or height becomes zero: right 5 with left 10 gives right 10.
    wanted.right = std::max(wanted.right, wanted.left);
    wanted.bottom = std::max(wanted.bottom, wanted.top);
    return wanted;
}

// With the system lock held: the record takes its new rectangle; what was
// uncovered and what grew waits for painting.
PositionChange PlaceRecord(WindowRecord* r, const Rect& newRect, bool fromServer) {
    PositionChange change;
    const Rect old = r->rect;
    change.moved = newRect.topLeft() != old.topLeft();
    change.sized = newRect.size() != old.size();
    // When nothing moved or resized, there is no invalidation and no backend call, and all three
    // flags stay false.
    if (!change.moved && !change.sized) {
        return change;
    }
    // A shown child dirties its old area in the parent before the rectangle changes and its new
    // one after, so both the uncovered and the newly covered parent pixels repaint.
    const bool shownChild = r->isChild() && r->visible();
    if (shownChild) {
        InvalidateParentArea(r, old);
    }
    r->rect = newRect;
    if (change.sized) {
        ResizeSurface(r);
    }
    if (shownChild) {
        InvalidateParentArea(r, newRect);
    }
    if (change.sized || shownChild) {
        r->invalidateClient();
    }
    // Only top-level windows with a native handle are pushed to the backend, and never when the
    // change came from the server, so a geometry reported by the server is not sent back to it.
    if (!r->isChild() && !fromServer && r->native != 0) {
        Sys().backend->setGeometry(r->native, newRect);
    }
    return change;
}

// With the system lock held: the window's place among its siblings, or
// among the top-level windows (front first).
void Restack(WindowRecord* r, WindowHandle insertAfter) {
    const WindowHandle window = r->handle;
    // Top-level windows live in the global z-order, front first. A child lives in its parent's
    // children list, which keeps the front at the end, so front and back below swap ends by kind.
    std::vector<WindowHandle>& list = r->isChild() ? Find(r->parent)->children : Sys().zorder;
    const bool frontFirst = !r->isChild();
    // Removing the handle first keeps each window in its list once, whatever its old place.
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
    auto front = [&] { return frontFirst ? list.begin() : list.end(); };
    auto back = [&] { return frontFirst ? list.end() : list.begin(); };
    if (insertAfter == kInsertTop || insertAfter == kInsertTopmost) {
        list.insert(front(), window);
    } else if (insertAfter == kInsertBottom) {
        list.insert(back(), window);
    } else {
        // A named sibling gets the window placed right behind it: zorder [A,B,C] after B gives
        // [A,B,X,C], while a child list [A,B,C] with C in front gives [A,X,B,C]. A handle not in
        // the list puts the window in front.
        auto it = std::find(list.begin(), list.end(), insertAfter);
        if (it == list.end()) {
            list.insert(front(), window);
        } else {
            list.insert(frontFirst ? it + 1 : it, window);
        }
    }
    // Only the topmost request sets the topmost extended style.
    if (insertAfter == kInsertTopmost) {
        r->exStyle |= kExStyleTopmost;
    }
    // A child's new stacking changes what shows in the parent, so its area there is repainted.
    if (r->isChild()) {
        InvalidateParentArea(r, r->rect);
    }
}

// The frame changed: the procedure places the client area anew. True when
// the client area's insets changed.
bool RecalculateFrame(WindowHandle window) {
    System& s = Sys();
    NcCalcSizeParams calc;
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr) {
            return false;
        }
        // The proposal starts as the whole window rectangle. The lock is dropped before Send so
        // the window procedure runs without it.
        calc.proposed[0] = r->rect;
    }
    Send(window, kMsgNcCalcSize, 1, reinterpret_cast<LParam>(&calc));
    Lock lock(s.mutex);
    // The window may have been destroyed while its procedure ran, so it is looked up again.
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return false;
    }
    // Insets are the distances from each window edge to the client rectangle the procedure left in
    // proposed[0]: window (100,100)-(500,400) and client (104,130)-(496,396) give insets
    // (4,30,4,4).
    Rect insets{calc.proposed[0].left - r->rect.left, calc.proposed[0].top - r->rect.top,
                r->rect.right - calc.proposed[0].right, r->rect.bottom - calc.proposed[0].bottom};
    const bool changed = insets != r->clientInsets;
    r->clientInsets = insets;
    if (!r->isChild() && r->native != 0) {
        // The backend is told to decorate only when every bit of the caption style is set.
        s.backend->setDecorated(r->native, (r->style & kStyleCaption) == kStyleCaption);
    }
    return changed;
}

// Tells the procedure where the window now is; false when it is gone.
bool SendPositionChanged(WindowHandle window, WindowHandle insertAfter, unsigned flags,
                         const PositionChange& change) {
    WindowPos pos;
    {
        Lock lock(Sys().mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr) {
            return false;
        }
        // The report carries the window's current rectangle, read under the lock, and adds no-move
        // or no-size for what did not change: a pure move sends the caller's flags plus no-size.
        pos =
            WindowPos{window,
                      insertAfter,
                      r->rect.left,
                      r->rect.top,
                      r->rect.width(),
                      r->rect.height(),
                      flags | (change.moved ? 0u : kPosNoMove) | (change.sized ? 0u : kPosNoSize)};
    }
    Send(window, kMsgWindowPosChanged, 0, reinterpret_cast<LParam>(&pos));
    return true;
}

// A shown top-level window that came to the front by our own request is activated.
void ActivateAfterPlacing(WindowHandle window, unsigned flags, bool fromServer) {
    // There is no activation for no-activate, hide or no-z-order requests, nor for changes from
    // the server.
    if ((flags & (kPosNoActivate | kPosHideWindow | kPosNoZOrder)) != 0 || fromServer) {
        return;
    }
    bool activate = false;
    {
        Lock lock(Sys().mutex);
        WindowRecord* r = Find(window);
        // Only a shown top-level window without the no-activate extended style is activated, and
        // Activate runs after the lock is released.
        activate =
            r != nullptr && !r->isChild() && r->visible() && (r->exStyle & kExStyleNoActivate) == 0;
    }
    if (activate) {
        Activate(window, false, false);
    }
}

}  // namespace

namespace detail {

// Works in a fixed order: fit and set the rectangle and stacking under the lock, restack the
// backend, recalculate the frame, show or hide, report the new position, then activate. Returns
// false only when the window is unknown at the start; a window destroyed along the way still gives
// true.
bool SetPosition(WindowHandle window, WindowHandle insertAfter, Rect newRect, unsigned flags,
                 bool fromServer) {
    PositionChange change;
    {
        Lock lock(Sys().mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr) {
            return false;
        }
        change = PlaceRecord(r, FittedRect(r->rect, newRect, flags), fromServer);
        // The no-topmost insert value leaves the stacking as it was, just like the no-z-order
        // flag.
        if ((flags & kPosNoZOrder) == 0 && insertAfter != kInsertNoTopmost) {
            Restack(r, insertAfter);
            change.restacked = true;
        }
    }
    // RestackBackend runs only after the system lock is released.
    if (change.restacked) {
        RestackBackend();
    }
    const bool frameChanged = (flags & kPosFrameChanged) != 0;
    // RecalculateFrame runs only with the frame-changed flag; new client insets count as a size
    // change for the report.
    if (frameChanged && RecalculateFrame(window)) {
        change.sized = true;
    }
    // Show wins when both the show and hide flags are set; without the no-activate flag the window
    // is shown with kShowShow.
    if ((flags & kPosShowWindow) != 0) {
        ShowWindow(window, (flags & kPosNoActivate) != 0 ? kShowNA : kShowShow);
    } else if ((flags & kPosHideWindow) != 0) {
        ShowWindow(window, kShowHide);
    }
    // The position report is sent only when something changed or the frame flag was given. When
    // the window disappeared before the report, activation is skipped.
    if ((change.moved || change.sized || frameChanged) &&
        !SendPositionChanged(window, insertAfter, flags, change)) {
        return true;
    }
    ActivateAfterPlacing(window, flags, fromServer);
    return true;
}

}  // namespace detail

bool IsWindowVisible(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return false;
    }
    // Each window from this one up to its top-level ancestor must be visible; the walk stops at
    // the first window that is not a child.
    for (WindowRecord* p = r; p != nullptr; p = p->isChild() ? Find(p->parent) : nullptr) {
        if (!p->visible()) {
            return false;
        }
    }
    return true;
}

bool IsWindowOnScreen(WindowHandle window) {
    // The visibility walk and the screen check take the lock separately. On screen means the
    // top-level ancestor is marked on screen and is not minimized.
    if (!IsWindowVisible(window)) {
        return false;
    }
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    while (r != nullptr && r->isChild()) {
        r = Find(r->parent);
    }
    return r != nullptr && r->onScreen && (r->style & kStyleMinimize) == 0;
}

bool BringOtherProcessWindowToFront(std::wstring_view windowClass) {
    System& s = Sys();
    Lock lock(s.mutex);
    // False when no backend exists yet.
    return s.backend && s.backend->bringForeignWindowToFront(std::wstring(windowClass));
}

bool IsIconic(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r != nullptr && (r->style & kStyleMinimize) != 0;
}

bool IsZoomed(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r != nullptr && (r->style & kStyleMaximize) != 0;
}

bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width,
                  int height, unsigned flags) {
    return SetPosition(window, insertAfter, Rect::fromSize(x, y, width, height), flags, false);
}

bool MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
    // kInsertTop is ignored because of the no-z-order flag. Moving never activates, and repaint
    // false adds the no-redraw flag.
    return SetWindowPos(window, kInsertTop, x, y, width, height,
                        kPosNoZOrder | kPosNoActivate | (repaint ? 0u : kPosNoRedraw));
}

Rect GetWindowRect(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return Rect{};
    }
    // A top-level rectangle is already in screen coordinates. A child's rectangle is relative to
    // its parent's client area and is shifted by that area's screen origin: origin (200,150) and
    // child (10,10)-(60,40) give (210,160)-(260,190).
    if (!r->isChild()) {
        return r->rect;
    }
    WindowRecord* parent = Find(r->parent);
    Point o = ClientOriginOnScreen(parent);
    return r->rect.offsetBy(o.x, o.y);
}

Rect GetClientRect(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return Rect{};
    }
    return r->clientRect();
}

namespace {

// `point` moved by the window's client origin on the screen: forwards (1) from
// client to screen, back (-1) from screen to client. Unchanged for no window.
Point MoveByClientOrigin(WindowHandle window, Point point, int direction) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return point;
    }
    // ScreenToClient of (250,170) with client origin (200,150) subtracts the origin and gives
    // (50,20).
    Point o = ClientOriginOnScreen(r);
    return Point{point.x + direction * o.x, point.y + direction * o.y};
}

}  // namespace

Point ClientToScreen(WindowHandle window, Point point) {
    return MoveByClientOrigin(window, point, 1);
}

Point ScreenToClient(WindowHandle window, Point point) {
    return MoveByClientOrigin(window, point, -1);
}

WindowHandle WindowFromPoint(Point screen) {
    System& s = Sys();
    Lock lock(s.mutex);
    // The z-order is front first, so the first top-level window that takes the point wins, and
    // then its deepest child there. Hidden windows, transparent ones and those whose rectangle
    // misses the point are passed over.
    for (WindowHandle h : s.zorder) {
        WindowRecord* r = Find(h);
        if (r == nullptr || !IsEffectivelyVisible(r) || (r->exStyle & kExStyleTransparent) != 0 ||
            !r->rect.contains(screen)) {
            continue;
        }
        // The region is in window coordinates, so the screen point is shifted by the window's
        // top-left before the test; a window without a region takes its whole rectangle.
        if (r->region && !r->region->contains({screen.x - r->rect.left, screen.y - r->rect.top})) {
            continue;
        }
        return DeepestChildAt(r, screen);
    }
    return WindowHandle::None;
}

std::vector<WindowHandle> GetTopLevelWindows() {
    Lock lock(Sys().mutex);
    // Returns a copy of the z-order, front first, so callers can walk it without the lock.
    return Sys().zorder;
}

bool SetWindowRegion(WindowHandle window, std::optional<Region> region, bool redraw) {
    System& s = Sys();
    Lock lock(s.mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return false;
    }
    // An empty optional removes the region, and the backend then gets a null shape.
    r->region = std::move(region);
    if (!r->isChild() && r->native != 0) {
        s.backend->setShape(r->native, r->region ? &*r->region : nullptr);
    }
    // Redraw repaints the client area and, for a child, the parent area under it.
    if (redraw) {
        r->invalidateClient();
        if (r->isChild()) {
            InvalidateParentArea(r, r->rect);
        }
    }
    return true;
}

RegionKind GetWindowRegion(WindowHandle window, Region& out) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    // No window and no region both give Error and an empty out region.
    if (r == nullptr || !r->region) {
        out = Region();
        return RegionKind::Error;
    }
    out = *r->region;
    return out.kind();
}

bool SetWindowIcon(WindowHandle window, IconSize size, const std::uint8_t* rgba, int width,
                   int height) {
    // Null pixels or a non-positive size are refused before any conversion.
    if (rgba == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    return SetWindowIcon(window, size, Surface::fromRgba(rgba, width, height));
}

bool SetWindowIcon(WindowHandle window, IconSize size, const Surface& premultiplied) {
    System& s = Sys();
    Lock lock(s.mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr || premultiplied.isEmpty()) {
        return false;
    }
    // The icon is stored in its size slot. The backend gets every non-empty slot each time, so
    // setting one size keeps the others shown.
    r->icons[static_cast<int>(size)] = premultiplied;
    if (!r->isChild() && r->native != 0) {
        std::vector<const Surface*> icons;
        for (const Surface& icon : r->icons) {
            if (!icon.isEmpty()) {
                icons.push_back(&icon);
            }
        }
        s.backend->setIcons(r->native, icons);
    }
    return true;
}

Surface GetWindowIcon(WindowHandle window, IconSize size) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    // Returns an empty surface for a window that is gone or a size that was never set.
    return r ? r->icons[static_cast<int>(size)] : Surface();
}

MonitorInfo GetMonitorInfoForWindow(WindowHandle window) {
    (void)window;  // one monitor: the whole screen
    // EnsureUi runs before the lock is taken.
    Backend& backend = EnsureUi();
    Lock lock(Sys().mutex);
    return MonitorInfo{backend.screenRect(), backend.workArea()};
}

MonitorInfo GetMonitorInfoForPoint(Point screen) {
    (void)screen;
    return GetMonitorInfoForWindow(WindowHandle::None);
}

bool LayeredWindowsAvailable() {
    Backend& backend = EnsureUi();
    Lock lock(Sys().mutex);
    return backend.layeredWindowsAvailable();
}

bool UpdateLayeredWindow(WindowHandle window, const std::optional<Point>& position,
                         const std::optional<Size>& size, const Surface& source, Point sourceOrigin,
                         BlendFunction blend) {
    System& s = Sys();
    Rect target;
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(window);
        // Only top-level windows with the layered extended style take layered content.
        if (r == nullptr || r->isChild() || (r->exStyle & kExStyleLayered) == 0) {
            return false;
        }
        target = r->rect;
        // A position moves the target and keeps its current size. A size keeps the corner and
        // clamps negative extents to zero.
        if (position) {
            target = target.offsetBy(position->x - target.left, position->y - target.top);
        }
        if (size) {
            target.right = target.left + std::max(size->width, 0);
            target.bottom = target.top + std::max(size->height, 0);
        }
        r->layeredContent = true;
    }
    // Placing runs without this function's lock because SetPosition takes the lock itself; a new
    // size resizes the surface on the way. The result is not checked here, and the lookup below
    // catches a vanished window.
    SetPosition(window, kInsertTop, target, kPosNoZOrder | kPosNoActivate, false);
    Lock lock(s.mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return false;
    }
    // The surface is cleared, then the source is blended over all of it, reading a block of the
    // surface's size starting at sourceOrigin.
    r->surface.clear(0);
    {
        DeviceContext dc(r->surface);
        Rect all{0, 0, r->surface.width(), r->surface.height()};
        dc.alphaBlend(all, source,
                      Rect::fromSize(sourceOrigin.x, sourceOrigin.y, all.width(), all.height()),
                      blend);
    }
    // No invalid area is left to paint. The whole surface is marked dirty and the owning queue is
    // woken, so its retrieval loop presents the surface.
    r->invalid = Region();
    r->dirty = Rect{0, 0, r->surface.width(), r->surface.height()};
    r->queue->wake();
    return true;
}

bool SetLayeredWindowOpacity(WindowHandle window, std::uint8_t alpha) {
    System& s = Sys();
    Lock lock(s.mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr || r->isChild() || (r->exStyle & kExStyleLayered) == 0) {
        return false;
    }
    // Without a native window the call still succeeds and changes nothing.
    if (r->native != 0) {
        s.backend->setOpacity(r->native, alpha);
    }
    return true;
}

}  // namespace platform::ui
