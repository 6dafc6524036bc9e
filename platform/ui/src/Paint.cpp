// Invalid areas, paint messages, device contexts on window surfaces and
// showing painted pixels.

#include <functional>

#include "FirstPaintTasks.h"
#include "WindowSystem.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

using namespace detail;

namespace {

// Client area of r in its root's surface coordinates.
Rect ClientRectInSurface(const WindowRecord* r) {
    Point o = ClientOriginInSurface(r);
    Size s = r->clientSize();
    return Rect::fromSize(o.x, o.y, s.width, s.height);
}

// A child's rect is relative to its parent's client area, so shifting by the parent's client
// origin puts it in surface coordinates.
Rect WindowRectInSurface(const WindowRecord* child) {
    const WindowRecord* parent = Find(child->parent);
    Point o = ClientOriginInSurface(parent);
    return child->rect.offsetBy(o.x, o.y);
}

// The part of the window's client area that is on show, in surface coordinates.
Region VisibleRegion(const WindowRecord* r) {
    // The region starts as the client area and is cut at each ancestor to that parent's client
    // area. Where clipping asks for it, visible children and later-listed siblings are removed,
    // and the root's window region, when set, cuts it last.
    Region visible = Region::fromRect(ClientRectInSurface(r));
    const WindowRecord* current = r;
    while (current->isChild()) {
        const WindowRecord* parent = Find(current->parent);
        if (parent == nullptr) {
            break;
        }
        visible.intersect(Region::fromRect(ClientRectInSurface(parent)));
        if ((current->style & kStyleClipSiblings) != 0) {
            bool above = false;
            // Siblings listed after current in parent->children count as above it; only those are
            // subtracted.
            for (WindowHandle h : parent->children) {
                if (h == current->handle) {
                    above = true;
                    continue;
                }
                const WindowRecord* sibling = Find(h);
                if (above && sibling && sibling->visible()) {
                    visible.subtract(Region::fromRect(WindowRectInSurface(sibling)));
                }
            }
        }
        current = parent;
    }
    if ((r->style & kStyleClipChildren) != 0) {
        for (WindowHandle h : r->children) {
            const WindowRecord* child = Find(h);
            if (child && child->visible()) {
                visible.subtract(Region::fromRect(WindowRectInSurface(child)));
            }
        }
    }
    const WindowRecord* root = FindRoot(const_cast<WindowRecord*>(r));
    if (root->region) {
        visible.intersect(*root->region);
    }
    return visible;
}

void MarkDirty(const WindowRecord* r, const Rect& surfaceRect) {
    WindowRecord* root = FindRoot(const_cast<WindowRecord*>(r));
    // Dirty is one rect, so far-apart updates grow it to their bounding box; anything outside the
    // surface is dropped.
    root->dirty = root->dirty.united(
        surfaceRect.intersected(Rect{0, 0, root->surface.width(), root->surface.height()}));
}

}  // namespace

namespace detail {

void InvalidateInternal(WindowHandle window, const Region& clientRegion, bool erase) {
    WindowRecord* r = Find(window);
    if (r == nullptr || r->layeredContent) {
        return;
    }
    // Area outside the client rect is dropped; an empty remainder leaves the window untouched and
    // wakes no queue. The erase flag only accumulates until BeginPaint or ValidateRect clears it.
    Region area = Region::combine(clientRegion, Region::fromRect(r->clientRect()), RegionOp::And);
    if (area.isEmpty()) {
        return;
    }
    r->invalid.unite(area);
    r->erase = r->erase || erase;
    for (WindowHandle h : r->children) {
        WindowRecord* child = Find(h);
        if (child == nullptr || !child->visible()) {
            continue;
        }
        Region part = area;
        // The shift moves into the child's client coordinates. For example, a child at (10,20)
        // with insets (1,1) sees parent point (15,25) as (4,4); each child then clips the area to
        // its own client rect.
        part.offset(-(child->rect.left + child->clientInsets.left),
                    -(child->rect.top + child->clientInsets.top));
        InvalidateInternal(h, part, erase);
    }
    // A queue owned by another thread is woken so its loop notices the new paint work.
    if (r->queue->thread != std::this_thread::get_id()) {
        r->queue->wake();
    }
}

void WindowRecord::invalidateClient(bool eraseFirst) {
    InvalidateInternal(handle, Region::fromRect(clientRect()), eraseFirst);
}

void InvalidateParentArea(WindowRecord* child, const Rect& rectInParentClient) {
    if (child->isChild()) {
        InvalidateInternal(child->parent, Region::fromRect(rectInParentClient), true);
    }
}

WindowHandle FindWindowToPaint(std::thread::id thread, WindowHandle filter) {
    System& s = Sys();
    Lock lock(s.mutex);
    // The walk goes parent before children and returns the first visible window with invalid area
    // that passes IsWithin against a non-null filter. A hidden window hides its whole subtree.
    std::function<WindowHandle(WindowRecord*)> walk = [&](WindowRecord* r) -> WindowHandle {
        if (r == nullptr || !r->visible()) {
            return WindowHandle::None;
        }
        if (!r->invalid.isEmpty() &&
            (filter == WindowHandle::None || IsWithin(filter, r->handle))) {
            return r->handle;
        }
        for (WindowHandle h : r->children) {
            if (WindowHandle found = walk(Find(h)); found != WindowHandle::None) {
                return found;
            }
        }
        return WindowHandle::None;
    };
    for (WindowHandle h : s.zorder) {
        WindowRecord* r = Find(h);
        if (r == nullptr || r->queue->thread != thread || r->layeredContent ||
            !IsEffectivelyVisible(r)) {
            continue;
        }
        if (WindowHandle found = walk(r); found != WindowHandle::None) {
            return found;
        }
    }
    return WindowHandle::None;
}

void PresentDirty(std::thread::id thread) {
    System& s = Sys();
    Lock lock(s.mutex);
    for (WindowHandle h : s.zorder) {
        WindowRecord* r = Find(h);
        if (r == nullptr || r->queue->thread != thread || r->dirty.isEmpty()) {
            continue;
        }
        if (r->native != 0 && r->visible()) {
            s.backend->present(r->native, r->surface, r->dirty);
            NoteFramePresented();
        }
        // Dirty is cleared even when nothing was presented, so areas drawn while the window was
        // hidden or had no native window are not shown later.
        r->dirty = Rect{};
    }
}

}  // namespace detail

bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return false;
    }
    // A null rect invalidates the whole client area.
    InvalidateInternal(window, Region::fromRect(rect ? *rect : r->clientRect()), erase);
    return true;
}

bool InvalidateRegion(WindowHandle window, const Region& region, bool erase) {
    Lock lock(Sys().mutex);
    if (Find(window) == nullptr) {
        return false;
    }
    InvalidateInternal(window, region, erase);
    return true;
}

bool ValidateRect(WindowHandle window, const Rect* rect) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return false;
    }
    // Only a null rect clears the erase flag; validating part of the area keeps it.
    if (rect == nullptr) {
        r->invalid = Region();
        r->erase = false;
    } else {
        r->invalid.subtract(Region::fromRect(*rect));
    }
    return true;
}

bool GetUpdateRect(WindowHandle window, Rect& out) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    out = r ? r->invalid.bounds() : Rect{};
    return r != nullptr && !r->invalid.isEmpty();
}

bool UpdateWindow(WindowHandle window) {
    std::vector<WindowHandle> order;
    {
        Lock lock(Sys().mutex);
        // The visible subtree is collected under the lock first, because painting goes through
        // Send and BeginPaint, which takes Sys().mutex itself. Each window is rechecked before
        // sending, since an earlier paint may have destroyed or validated it.
        std::function<void(WindowRecord*)> walk = [&](WindowRecord* r) {
            if (r == nullptr || !r->visible()) {
                return;
            }
            order.push_back(r->handle);
            for (WindowHandle h : r->children) {
                walk(Find(h));
            }
        };
        walk(Find(window));
    }
    for (WindowHandle h : order) {
        bool invalid;
        {
            Lock lock(Sys().mutex);
            WindowRecord* r = Find(h);
            invalid = r != nullptr && !r->invalid.isEmpty() && !r->layeredContent;
        }
        if (invalid) {
            Send(h, kMsgPaint);
        }
    }
    PresentDirty(std::this_thread::get_id());
    // True when the window exists and is visible; presenting happens even when nothing needed
    // painting.
    return !order.empty();
}

DeviceContext* BeginPaint(WindowHandle window, PaintStruct& paint) {
    {
        Lock lock(Sys().mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr) {
            return nullptr;
        }
        WindowRecord* root = FindRoot(r);
        Point origin = ClientOriginInSurface(r);
        // The invalid area moves to surface coordinates and is clipped to what is visible. It is
        // then cleared, so invalidations made during the paint survive for the next pass.
        Region update = r->invalid;
        update.offset(origin.x, origin.y);
        update.intersect(VisibleRegion(r));
        paint.erase = r->erase;
        r->invalid = Region();
        r->erase = false;
        Rect bounds = update.bounds();
        paint.paintRect = bounds.isEmpty() ? Rect{} : bounds.offsetBy(-origin.x, -origin.y);
        paint.dc = std::make_unique<DeviceContext>(root->surface, origin, update);
        // The painted bounds are marked dirty now, so PresentDirty shows them after painting.
        MarkDirty(r, bounds);
    }
    if (paint.erase) {
        // The handler gets the new context; erase stays set only when it returns 0, leaving the
        // background to the paint code.
        paint.erase =
            Send(window, kMsgEraseBackground, reinterpret_cast<WParam>(paint.dc.get()), 0) == 0;
    }
    // The context belongs to paint and stays valid until EndPaint resets it.
    return paint.dc.get();
}

void EndPaint(WindowHandle window, PaintStruct& paint) {
    (void)window;
    paint.dc.reset();
}

std::unique_ptr<DeviceContext> GetDC(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return nullptr;
    }
    WindowRecord* root = FindRoot(r);
    // Clipped to the whole visible region, not to any invalid area, and nothing is validated.
    return std::make_unique<DeviceContext>(root->surface, ClientOriginInSurface(r),
                                           VisibleRegion(r));
}

void ReleaseDC(WindowHandle window, std::unique_ptr<DeviceContext> dc) {
    dc.reset();
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return;
    }
    // The whole visible area is marked dirty, since what was drawn through the context is not
    // tracked, and the queue is woken so it gets presented.
    MarkDirty(r, VisibleRegion(r).bounds());
    r->queue->wake();
}

}  // namespace platform::ui
