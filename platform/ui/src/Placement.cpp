// Showing, hiding, moving and sizing windows; their rectangles, regions,
// icons, monitors and layered surfaces.

#include <algorithm>

#include "WindowSystem.h"
#include "platform/StartupTrace.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

using namespace detail;

namespace {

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
    r->dirty = Rect{0, 0, r->rect.width(), r->rect.height()};
}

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
    if (wasActive) {
        ActivateNext(window);
    } else if (focusInside) {
        WindowHandle root = GetRootWindow(window);
        SetFocus(root != window && GetActiveWindow() == root ? root : WindowHandle::None);
    }
}

MinMaxInfo AskMinMax(WindowHandle window, const MonitorInfo& monitor) {
    MinMaxInfo info;
    info.maxSize = {monitor.workArea.width(), monitor.workArea.height()};
    info.maxPosition = {monitor.workArea.left - monitor.monitor.left,
                        monitor.workArea.top - monitor.monitor.top};
    info.maxTrackSize = info.maxSize;
    Send(window, kMsgGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
    return info;
}

}  // namespace

namespace detail {

bool SetPosition(WindowHandle window, WindowHandle insertAfter, Rect newRect, unsigned flags,
                 bool fromServer) {
    System& s = Sys();
    bool moved = false;
    bool sized = false;
    bool restacked = false;
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr) {
            return false;
        }
        Rect old = r->rect;
        if ((flags & kPosNoMove) != 0) {
            newRect = newRect.offsetBy(old.left - newRect.left, old.top - newRect.top);
        }
        if ((flags & kPosNoSize) != 0) {
            newRect.right = newRect.left + old.width();
            newRect.bottom = newRect.top + old.height();
        }
        newRect.right = std::max(newRect.right, newRect.left);
        newRect.bottom = std::max(newRect.bottom, newRect.top);
        moved = newRect.topLeft() != old.topLeft();
        sized = newRect.size() != old.size();
        if (moved || sized) {
            if (r->isChild() && r->visible()) {
                InvalidateParentArea(r, old);
            }
            r->rect = newRect;
            if (sized) {
                ResizeSurface(r);
                if (!r->layeredContent) {
                    r->invalid =
                        Region::fromRect(Rect{0, 0, r->clientSize().width, r->clientSize().height});
                    r->erase = true;
                }
            }
            if (r->isChild() && r->visible()) {
                InvalidateParentArea(r, newRect);
                InvalidateInternal(
                    window,
                    Region::fromRect(Rect{0, 0, r->clientSize().width, r->clientSize().height}),
                    true);
            }
            if (!r->isChild() && !fromServer && r->native != 0) {
                s.backend->setGeometry(r->native, newRect);
            }
        }
        if ((flags & kPosNoZOrder) == 0 && insertAfter != kInsertNoTopmost) {
            std::vector<WindowHandle>& list = r->isChild() ? Find(r->parent)->children : s.zorder;
            const bool frontFirst = !r->isChild();
            list.erase(std::remove(list.begin(), list.end(), window), list.end());
            auto front = [&] { return frontFirst ? list.begin() : list.end(); };
            auto back = [&] { return frontFirst ? list.end() : list.begin(); };
            if (insertAfter == kInsertTop || insertAfter == kInsertTopmost) {
                list.insert(front(), window);
            } else if (insertAfter == kInsertBottom) {
                list.insert(back(), window);
            } else {
                auto it = std::find(list.begin(), list.end(), insertAfter);
                if (it == list.end()) {
                    list.insert(front(), window);
                } else {
                    list.insert(frontFirst ? it + 1 : it, window);
                }
            }
            if (insertAfter == kInsertTopmost) {
                r->exStyle |= kExStyleTopmost;
            }
            restacked = true;
            if (r->isChild()) {
                InvalidateParentArea(r, r->rect);
            }
        }
    }
    if (restacked) {
        RestackBackend();
    }
    if ((flags & kPosFrameChanged) != 0) {
        NcCalcSizeParams calc;
        {
            Lock lock(s.mutex);
            calc.proposed[0] = Find(window)->rect;
        }
        Send(window, kMsgNcCalcSize, 1, reinterpret_cast<LParam>(&calc));
        Lock lock(s.mutex);
        if (WindowRecord* r = Find(window)) {
            Rect insets{calc.proposed[0].left - r->rect.left, calc.proposed[0].top - r->rect.top,
                        r->rect.right - calc.proposed[0].right,
                        r->rect.bottom - calc.proposed[0].bottom};
            if (insets != r->clientInsets) {
                r->clientInsets = insets;
                sized = true;
            }
            if (!r->isChild() && r->native != 0) {
                s.backend->setDecorated(r->native, (r->style & kStyleCaption) == kStyleCaption);
            }
        }
    }
    if ((flags & kPosShowWindow) != 0) {
        ShowWindow(window, (flags & kPosNoActivate) != 0 ? kShowNA : kShowShow);
    } else if ((flags & kPosHideWindow) != 0) {
        ShowWindow(window, kShowHide);
    }
    if (moved || sized || (flags & kPosFrameChanged) != 0) {
        WindowPos pos;
        {
            Lock lock(s.mutex);
            WindowRecord* r = Find(window);
            if (r == nullptr) {
                return true;
            }
            pos = WindowPos{window,
                            insertAfter,
                            r->rect.left,
                            r->rect.top,
                            r->rect.width(),
                            r->rect.height(),
                            flags | (moved ? 0u : kPosNoMove) | (sized ? 0u : kPosNoSize)};
        }
        Send(window, kMsgWindowPosChanged, 0, reinterpret_cast<LParam>(&pos));
    }
    if ((flags & kPosNoActivate) == 0 && (flags & kPosHideWindow) == 0) {
        bool activate = false;
        {
            Lock lock(s.mutex);
            WindowRecord* r = Find(window);
            activate = r != nullptr && !r->isChild() && r->visible() &&
                       (r->exStyle & kExStyleNoActivate) == 0 && (flags & kPosNoZOrder) == 0 &&
                       !fromServer;
        }
        if (activate) {
            Activate(window, false, false);
        }
    }
    return true;
}

}  // namespace detail

bool ShowWindow(WindowHandle window, int command) {
    System& s = Sys();
    bool wasVisible;
    bool child;
    bool minimized;
    bool maximized;
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr) {
            return false;
        }
        wasVisible = r->visible();
        child = r->isChild();
        minimized = (r->style & kStyleMinimize) != 0;
        maximized = (r->style & kStyleMaximize) != 0;
    }
    if (command == kShowHide) {
        if (wasVisible) {
            Send(window, kMsgShowWindow, 0, 0);
            HideInternal(window);
        }
        return wasVisible;
    }
    const bool toMinimize =
        command == kShowMinimized || command == kShowMinimize || command == kShowMinNoActive;
    const bool toMaximize = command == kShowMaximized;
    const bool toRestore = command == kShowRestore || command == kShowNormal;
    const bool activate = command == kShowNormal || command == kShowShow ||
                          command == kShowRestore || command == kShowMaximized;

    if (!wasVisible) {
        Send(window, kMsgShowWindow, 1, 0);
        Lock lock(s.mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr) {
            return false;
        }
        r->style |= kStyleVisible;
        if (!r->layeredContent) {
            r->invalid =
                Region::fromRect(Rect{0, 0, r->clientSize().width, r->clientSize().height});
            r->erase = true;
        }
        for (WindowHandle c : r->children) {
            if (WindowRecord* cr = Find(c); cr && cr->visible()) {
                InvalidateInternal(
                    c,
                    Region::fromRect(Rect{0, 0, cr->clientSize().width, cr->clientSize().height}),
                    true);
            }
        }
        if (child) {
            InvalidateParentArea(r, r->rect);
        } else if (r->native != 0 && !toMinimize) {
            bool noActivate = !activate || (r->exStyle & kExStyleNoActivate) != 0;
            s.backend->showWindow(r->native, true, !noActivate);
            platform::TraceStartupPhase("mapped");
        }
        r->queue->wake();
    }
    if (!wasVisible && !child) {
        RestackBackend();
    }
    if (!child && toMinimize && !minimized) {
        {
            Lock lock(s.mutex);
            WindowRecord* r = Find(window);
            if (!maximized) {
                r->restoreRect = r->rect;
            }
            r->style |= kStyleMinimize;
            if (r->native != 0) {
                if (!wasVisible) {
                    s.backend->showWindow(r->native, true, false);
                }
                s.backend->setMinimized(r->native, true);
            }
        }
        Send(window, kMsgSize, kSizeMinimized, 0);
        if (GetActiveWindow() == window) {
            ActivateNext(window);
        }
        return wasVisible;
    }
    if (!child && (toRestore || toMaximize) && minimized) {
        Size client;
        {
            Lock lock(s.mutex);
            WindowRecord* r = Find(window);
            r->style &= ~kStyleMinimize;
            if (r->native != 0) {
                s.backend->setMinimized(r->native, false);
            }
            r->invalid =
                Region::fromRect(Rect{0, 0, r->clientSize().width, r->clientSize().height});
            client = r->clientSize();
        }
        Send(window, kMsgSize, maximized ? kSizeMaximized : kSizeRestored,
             MakeLParam(client.width, client.height));
    } else if (!child && toMaximize && !maximized) {
        MonitorInfo monitor = GetMonitorInfoForWindow(window);
        MinMaxInfo info = AskMinMax(window, monitor);
        Rect target = Rect::fromSize(monitor.monitor.left + info.maxPosition.x,
                                     monitor.monitor.top + info.maxPosition.y, info.maxSize.x,
                                     info.maxSize.y);
        {
            Lock lock(s.mutex);
            WindowRecord* r = Find(window);
            r->restoreRect = r->rect;
            r->style |= kStyleMaximize;
        }
        SetPosition(window, kInsertTop, target, kPosNoZOrder | kPosNoActivate | kPosFrameChanged,
                    false);
    } else if (!child && toRestore && maximized) {
        Rect target;
        {
            Lock lock(s.mutex);
            WindowRecord* r = Find(window);
            r->style &= ~kStyleMaximize;
            target = r->restoreRect;
        }
        SetPosition(window, kInsertTop, target, kPosNoZOrder | kPosNoActivate | kPosFrameChanged,
                    false);
    }
    if (activate && !child) {
        bool canActivate;
        {
            Lock lock(s.mutex);
            WindowRecord* r = Find(window);
            canActivate = r != nullptr && (r->exStyle & kExStyleNoActivate) == 0 &&
                          (r->style & kStyleMinimize) == 0;
        }
        if (canActivate) {
            Activate(window, false, false);
        }
    }
    return wasVisible;
}

bool IsWindowVisible(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return false;
    }
    for (WindowRecord* p = r; p != nullptr; p = p->isChild() ? Find(p->parent) : nullptr) {
        if (!p->visible()) {
            return false;
        }
    }
    return true;
}

bool IsWindowOnScreen(WindowHandle window) {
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
    return SetWindowPos(window, kInsertTop, x, y, width, height,
                        kPosNoZOrder | kPosNoActivate | (repaint ? 0u : kPosNoRedraw));
}

Rect GetWindowRect(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return Rect{};
    }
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
    Size s = r->clientSize();
    return Rect{0, 0, s.width, s.height};
}

Point ClientToScreen(WindowHandle window, Point point) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return point;
    }
    Point o = ClientOriginOnScreen(r);
    return Point{point.x + o.x, point.y + o.y};
}

Point ScreenToClient(WindowHandle window, Point point) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return point;
    }
    Point o = ClientOriginOnScreen(r);
    return Point{point.x - o.x, point.y - o.y};
}

WindowHandle WindowFromPoint(Point screen) {
    System& s = Sys();
    Lock lock(s.mutex);
    for (WindowHandle h : s.zorder) {
        WindowRecord* r = Find(h);
        if (r == nullptr || !IsEffectivelyVisible(r) || (r->exStyle & kExStyleTransparent) != 0 ||
            !r->rect.contains(screen)) {
            continue;
        }
        if (r->region && !r->region->contains({screen.x - r->rect.left, screen.y - r->rect.top})) {
            continue;
        }
        return DeepestChildAt(r, screen);
    }
    return WindowHandle::None;
}

std::vector<WindowHandle> GetTopLevelWindows() {
    Lock lock(Sys().mutex);
    return Sys().zorder;
}

bool SetWindowRegion(WindowHandle window, std::optional<Region> region, bool redraw) {
    System& s = Sys();
    Lock lock(s.mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return false;
    }
    r->region = std::move(region);
    if (!r->isChild() && r->native != 0) {
        s.backend->setShape(r->native, r->region ? &*r->region : nullptr);
    }
    if (redraw) {
        InvalidateInternal(
            window, Region::fromRect(Rect{0, 0, r->clientSize().width, r->clientSize().height}),
            true);
        if (r->isChild()) {
            InvalidateParentArea(r, r->rect);
        }
    }
    return true;
}

RegionKind GetWindowRegion(WindowHandle window, Region& out) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr || !r->region) {
        out = Region();
        return RegionKind::Error;
    }
    out = *r->region;
    return out.kind();
}

bool SetWindowIcon(WindowHandle window, IconSize size, const std::uint8_t* rgba, int width,
                   int height) {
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
    return r ? r->icons[static_cast<int>(size)] : Surface();
}

MonitorInfo GetMonitorInfoForWindow(WindowHandle window) {
    (void)window;  // one monitor: the whole screen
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
        if (r == nullptr || r->isChild() || (r->exStyle & kExStyleLayered) == 0) {
            return false;
        }
        target = r->rect;
        if (position) {
            target = target.offsetBy(position->x - target.left, position->y - target.top);
        }
        if (size) {
            target.right = target.left + std::max(size->width, 0);
            target.bottom = target.top + std::max(size->height, 0);
        }
        r->layeredContent = true;
    }
    SetPosition(window, kInsertTop, target, kPosNoZOrder | kPosNoActivate, false);
    Lock lock(s.mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return false;
    }
    r->surface.clear(0);
    {
        DeviceContext dc(r->surface);
        Rect all{0, 0, r->surface.width(), r->surface.height()};
        dc.alphaBlend(all, source,
                      Rect::fromSize(sourceOrigin.x, sourceOrigin.y, all.width(), all.height()),
                      blend);
    }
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
    if (r->native != 0) {
        s.backend->setOpacity(r->native, alpha);
    }
    return true;
}

}  // namespace platform::ui
