// Window classes, creation, destruction and the window's own properties.

#include <algorithm>

#include "WindowSystem.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

using namespace detail;

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr int kDefaultOffset = 64;

void RemoveRecord(WindowHandle handle) {
    System& s = Sys();
    Lock lock(s.mutex);
    WindowRecord* r = Find(handle);
    if (r == nullptr) {
        return;
    }
    DropTimers(r);
    if (r->isChild()) {
        if (WindowRecord* parent = Find(r->parent)) {
            auto& c = parent->children;
            c.erase(std::remove(c.begin(), c.end(), handle), c.end());
        }
    } else {
        s.zorder.erase(std::remove(s.zorder.begin(), s.zorder.end(), handle), s.zorder.end());
    }
    if (r->native != 0) {
        s.natives.erase(r->native);
        s.backend->destroyWindow(r->native);
    }
    InputState& in = s.input;
    for (WindowHandle* h : {&in.active, &in.focus, &in.capture, &in.mouseWindow,
                            &in.tracking.window, &in.lastPress.window, &in.move.window}) {
        if (*h == handle) {
            *h = WindowHandle::None;
        }
    }
    if (in.move.window == WindowHandle::None) {
        in.move.active = false;
    }
    s.windows.erase(handle);
}

void SendDestroyTree(WindowHandle handle) {
    Send(handle, kMsgDestroy);
    std::vector<WindowHandle> children;
    {
        Lock lock(Sys().mutex);
        if (WindowRecord* r = Find(handle)) {
            children = r->children;
        }
    }
    for (WindowHandle child : children) {
        SendDestroyTree(child);
    }
}

void SendNcDestroyTree(WindowHandle handle) {
    std::vector<WindowHandle> children;
    {
        Lock lock(Sys().mutex);
        if (WindowRecord* r = Find(handle)) {
            children = r->children;
        }
    }
    for (WindowHandle child : children) {
        SendNcDestroyTree(child);
    }
    Send(handle, kMsgNcDestroy);
    RemoveRecord(handle);
}

}  // namespace

RegisterResult RegisterWindowClass(const WindowClass& windowClass) {
    if (windowClass.name.empty() || windowClass.procedure == nullptr) {
        return RegisterResult::Invalid;
    }
    System& s = Sys();
    Lock lock(s.mutex);
    auto key = Lowered(windowClass.name);
    if (s.classes.count(key) != 0) {
        return RegisterResult::AlreadyExists;
    }
    s.classes[key] = std::make_shared<const WindowClass>(windowClass);
    return RegisterResult::Registered;
}

bool GetWindowClassInfo(std::wstring_view name, WindowClass& out) {
    EnsureUi();
    System& s = Sys();
    Lock lock(s.mutex);
    auto it = s.classes.find(Lowered(name));
    if (it == s.classes.end()) {
        return false;
    }
    out = *it->second;
    return true;
}

WindowHandle CreateWindowEx(std::uint32_t exStyle, std::wstring_view className,
                            std::wstring_view title, std::uint32_t style, int x, int y, int width,
                            int height, WindowHandle parentOrOwner, std::intptr_t menuOrId,
                            void* createParam) {
    Backend& backend = EnsureUi();
    System& s = Sys();
    WindowHandle handle;
    std::wstring classNameCopy(className);
    std::wstring titleCopy(title);
    const bool wantVisible = (style & kStyleVisible) != 0;
    {
        Lock lock(s.mutex);
        auto it = s.classes.find(Lowered(className));
        if (it == s.classes.end()) {
            return WindowHandle::None;
        }
        const bool child = (style & kStyleChild) != 0;
        WindowRecord* parent = Find(parentOrOwner);
        if (child && parent == nullptr) {
            return WindowHandle::None;
        }
        auto record = std::make_unique<WindowRecord>();
        WindowRecord& r = *record;
        r.handle = handle = WindowHandle{s.nextHandle};
        s.nextHandle += 2;
        r.windowClass = it->second;
        r.procedure = it->second->procedure;
        r.style = style & ~(kStyleVisible | kStyleMinimize | kStyleMaximize);
        r.exStyle = exStyle;
        r.title = titleCopy;
        r.id = menuOrId;
        r.queue = CurrentQueue();
        Rect work = backend.workArea();
        if (child) {
            r.parent = parent->handle;
            if (x == kUseDefault) {
                x = y = 0;
            }
            if (width == kUseDefault) {
                width = height = 0;
            }
        } else {
            WindowRecord* ownerRoot = FindRoot(parent);
            r.owner = ownerRoot != nullptr ? ownerRoot->handle : WindowHandle::None;
            if (x == kUseDefault) {
                x = work.left + kDefaultOffset;
                y = work.top + kDefaultOffset;
            }
            if (width == kUseDefault) {
                width = std::min(kDefaultWidth, work.width());
                height = std::min(kDefaultHeight, work.height());
            }
        }
        r.rect = Rect::fromSize(x, y, std::max(width, 0), std::max(height, 0));
        r.restoreRect = r.rect;
        if (child) {
            parent->children.push_back(handle);
        } else {
            r.surface = Surface(r.rect.width(), r.rect.height());
            NativeWindowOptions options;
            options.rect = r.rect;
            options.title = titleCopy;
            options.className = r.windowClass->name;
            options.perPixelAlpha = (exStyle & kExStyleLayered) != 0;
            options.clickThrough = (exStyle & kExStyleTransparent) != 0;
            options.unmanaged = (exStyle & kExStyleTransparent) != 0 && (style & kStylePopup) != 0;
            options.decorated = (style & kStyleCaption) == kStyleCaption;
            if (WindowRecord* owner = Find(r.owner)) {
                options.owner = owner->native;
            }
            r.native = backend.createWindow(options);
            if (r.native != 0) {
                s.natives[r.native] = handle;
            }
            // Click-through owned windows (shadows) start right behind their owner.
            auto ownerAt = std::find(s.zorder.begin(), s.zorder.end(), r.owner);
            if ((exStyle & kExStyleTransparent) != 0 && ownerAt != s.zorder.end()) {
                s.zorder.insert(ownerAt + 1, handle);
            } else {
                s.zorder.insert(s.zorder.begin(), handle);
            }
        }
        s.windows[handle] = std::move(record);
    }

    CreateParams params;
    params.createParam = createParam;
    params.menuOrId = menuOrId;
    params.parent = parentOrOwner;
    params.x = x;
    params.y = y;
    params.cx = width;
    params.cy = height;
    params.style = style;
    params.exStyle = exStyle;
    params.windowName = titleCopy.c_str();
    params.className = classNameCopy.c_str();

    if ((style & kStyleChild) == 0) {
        MinMaxInfo info;
        Rect work = backend.workArea();
        info.maxSize = {work.width(), work.height()};
        info.maxTrackSize = {work.width(), work.height()};
        Send(handle, kMsgGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
    }
    if (Send(handle, kMsgNcCreate, 0, reinterpret_cast<LParam>(&params)) == 0) {
        SendNcDestroyTree(handle);
        return WindowHandle::None;
    }
    if (!IsWindow(handle)) {
        return WindowHandle::None;
    }
    NcCalcSizeParams calc;
    {
        Lock lock(s.mutex);
        calc.proposed[0] = Find(handle)->rect;
    }
    Send(handle, kMsgNcCalcSize, 0, reinterpret_cast<LParam>(&calc));
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(handle);
        if (r == nullptr) {
            return WindowHandle::None;
        }
        r->clientInsets =
            Rect{calc.proposed[0].left - r->rect.left, calc.proposed[0].top - r->rect.top,
                 r->rect.right - calc.proposed[0].right, r->rect.bottom - calc.proposed[0].bottom};
    }
    if (Send(handle, kMsgCreate, 0, reinterpret_cast<LParam>(&params)) == -1) {
        DestroyWindow(handle);
        return WindowHandle::None;
    }
    if (!IsWindow(handle)) {
        return WindowHandle::None;
    }
    Size client;
    Point origin;
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(handle);
        client = r->clientSize();
        origin = r->isChild()
                     ? Point{r->rect.left + r->clientInsets.left, r->rect.top + r->clientInsets.top}
                     : ClientOriginOnScreen(r);
    }
    Send(handle, kMsgSize, kSizeRestored, MakeLParam(client.width, client.height));
    Send(handle, kMsgMove, 0, MakeLParam(origin.x, origin.y));
    if (wantVisible && IsWindow(handle)) {
        ShowWindow(handle, kShowShow);
    }
    return IsWindow(handle) ? handle : WindowHandle::None;
}

bool DestroyWindow(WindowHandle window) {
    System& s = Sys();
    std::vector<WindowHandle> owned;
    bool wasVisible = false;
    bool child = false;
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr) {
            return false;
        }
        if (r->destroying) {
            return true;
        }
        r->destroying = true;
        for (auto& [handle, record] : s.windows) {
            if (record->owner == window && !record->destroying) {
                owned.push_back(handle);
            }
        }
        wasVisible = r->visible();
        child = r->isChild();
    }
    for (WindowHandle h : owned) {
        DestroyWindow(h);
    }
    {
        Lock lock(s.mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr) {
            return true;
        }
        if (wasVisible) {
            r->style &= ~kStyleVisible;
            if (child) {
                InvalidateParentArea(r, r->rect);
            } else if (r->native != 0) {
                s.backend->showWindow(r->native, false, false);
            }
        }
        if (IsWithin(window, s.input.focus)) {
            s.input.focus = WindowHandle::None;
        }
        if (IsWithin(window, s.input.capture)) {
            s.input.capture = WindowHandle::None;
        }
    }
    bool wasActive;
    {
        Lock lock(s.mutex);
        wasActive = s.input.active == window;
    }
    if (wasActive) {
        ActivateNext(window);
    }
    SendDestroyTree(window);
    SendNcDestroyTree(window);
    return true;
}

bool IsWindow(WindowHandle window) {
    Lock lock(Sys().mutex);
    return Find(window) != nullptr;
}

MessageResult CallWindowProc(WindowProc procedure, WindowHandle window, MessageId message,
                             WParam wParam, LParam lParam) {
    if (procedure == nullptr) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    return procedure(window, message, wParam, lParam);
}

WindowProc SetWindowProc(WindowHandle window, WindowProc procedure) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr || procedure == nullptr) {
        return nullptr;
    }
    return std::exchange(r->procedure, procedure);
}

WindowProc GetWindowProc(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r ? r->procedure : nullptr;
}

LParam SetWindowUserData(WindowHandle window, LParam value) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r ? std::exchange(r->userData, value) : 0;
}

LParam GetWindowUserData(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r ? r->userData : 0;
}

std::uint32_t SetWindowStyle(WindowHandle window, std::uint32_t style) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return 0;
    }
    // Visibility, enablement, the child bit and the size state keep their own calls.
    constexpr std::uint32_t kKept =
        kStyleVisible | kStyleDisabled | kStyleChild | kStyleMinimize | kStyleMaximize;
    std::uint32_t old = r->style;
    r->style = (style & ~kKept) | (old & kKept);
    return old;
}

std::uint32_t GetWindowStyle(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r ? r->style : 0;
}

std::uint32_t SetWindowExStyle(WindowHandle window, std::uint32_t exStyle) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r ? std::exchange(r->exStyle, exStyle) : 0;
}

std::uint32_t GetWindowExStyle(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r ? r->exStyle : 0;
}

std::intptr_t GetWindowId(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r ? r->id : 0;
}

std::wstring GetWindowClassName(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r ? r->windowClass->name : std::wstring();
}

WindowHandle GetParentWindow(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r && r->isChild() ? r->parent : WindowHandle::None;
}

WindowHandle GetOwnerWindow(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r && !r->isChild() ? r->owner : WindowHandle::None;
}

WindowHandle GetRootWindow(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = FindRoot(Find(window));
    return r ? r->handle : WindowHandle::None;
}

bool IsChildWindow(WindowHandle parent, WindowHandle window) {
    Lock lock(Sys().mutex);
    return parent != window && IsWithin(parent, window);
}

bool SetWindowText(WindowHandle window, std::wstring_view text) {
    std::wstring copy(text);
    return Send(window, kMsgSetText, 0, reinterpret_cast<LParam>(copy.c_str())) != 0;
}

std::wstring GetWindowText(WindowHandle window) {
    auto length = Send(window, kMsgGetTextLength);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    auto copied = Send(window, kMsgGetText, buffer.size(), reinterpret_cast<LParam>(buffer.data()));
    buffer.resize(static_cast<size_t>(std::clamp<MessageResult>(copied, 0, length)));
    return buffer;
}

}  // namespace platform::ui
