// Window classes, creation, destruction and the window's own properties.

#include <algorithm>
#include <type_traits>
#include <utility>

#include "WindowSystem.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

using namespace detail;

namespace {

// Defaults for kUseDefault placement. With a work area of (0,0)-(1920,1040), a top-level window
// starts at (64,64) and is 640x480. With a work area 500 wide, the width is cut to 500.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr int kDefaultOffset = 64;

// What `use` makes of a live window's record, under the lock; `gone` for a
// window that does not exist.
template <typename Use, typename Result = std::invoke_result_t<Use, WindowRecord&>>
Result WithWindow(WindowHandle window, Use use, Result gone = Result{}) {
    // The mutex is recursive, so a caller that already holds the system lock may use this too.
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    return r != nullptr ? use(*r) : gone;
}

// Final removal of a record. It drops the window's timers, unlinks the window from its parent's
// children or from the top-level z-order, and destroys and unmaps any native window. It clears
// every input reference to the window and then erases the record, which frees it.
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
    // A move loop whose window was just cleared cannot go on, so it is marked inactive.
    if (in.move.window == WindowHandle::None) {
        in.move.active = false;
    }
    s.windows.erase(handle);
}

// Returns a copy taken under the lock, or empty for a gone window. The destroy walks can then send
// messages without the lock, even while procedures change the list.
std::vector<WindowHandle> ChildrenOf(WindowHandle handle) {
    return WithWindow(handle, [](WindowRecord& r) { return r.children; });
}

// kMsgDestroy goes to a window before its children, so a parent sees it while its whole tree still
// exists.
void SendDestroyTree(WindowHandle handle) {
    Send(handle, kMsgDestroy);
    for (WindowHandle child : ChildrenOf(handle)) {
        SendDestroyTree(child);
    }
}

// kMsgNcDestroy goes children first. Each record is removed right after its own kMsgNcDestroy, so
// a child unlinks itself from a parent that still exists.
void SendNcDestroyTree(WindowHandle handle) {
    for (WindowHandle child : ChildrenOf(handle)) {
        SendNcDestroyTree(child);
    }
    Send(handle, kMsgNcDestroy);
    RemoveRecord(handle);
}

// The arguments of one CreateWindowEx, with the defaults filled in.
struct CreationRequest {
    // The fields mirror CreateWindowEx's parameters. FillDefaultPlacement rewrites x, y, width and
    // height in place.
    std::uint32_t exStyle = 0;
    std::wstring className;
    std::wstring title;
    std::uint32_t style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    WindowHandle parentOrOwner = WindowHandle::None;
    std::intptr_t menuOrId = 0;
    void* createParam = nullptr;

    bool child() const { return (style & kStyleChild) != 0; }

    // What kMsgNcCreate and kMsgCreate carry; valid while the request lives.
    CreateParams params() const {
        // The name pointers point into this request's strings. The params must not outlive the
        // request.
        CreateParams p;
        p.createParam = createParam;
        p.menuOrId = menuOrId;
        p.parent = parentOrOwner;
        p.x = x;
        p.y = y;
        p.cx = width;
        p.cy = height;
        p.style = style;
        p.exStyle = exStyle;
        p.windowName = title.c_str();
        p.className = className.c_str();
        return p;
    }
};

// kUseDefault: a child starts at its parent's origin with no size, a
// top-level window a little inside the work area at the default size.
void FillDefaultPlacement(CreationRequest& request, const Rect& work) {
    // kUseDefault in x decides y as well, and in width decides height too. A child with width
    // kUseDefault gets 0x0. A top-level window in a 400x300 work area gets 400x300.
    if (request.x == kUseDefault) {
        request.x = request.child() ? 0 : work.left + kDefaultOffset;
        request.y = request.child() ? 0 : work.top + kDefaultOffset;
    }
    if (request.width == kUseDefault) {
        request.width = request.child() ? 0 : std::min(kDefaultWidth, work.width());
        request.height = request.child() ? 0 : std::min(kDefaultHeight, work.height());
    }
}

// With the system lock held: a top-level window gets its pixels, its
// native window and its place in front (a click-through owned window, a
// shadow, right behind its owner).
void AttachNativeWindow(Backend& backend, WindowRecord& r) {
    // The surface covers the whole window rectangle, not only the client area. The window is
    // unmanaged only when it is both click-through and a popup. It is decorated only when every
    // caption bit is set.
    System& s = Sys();
    r.surface = Surface(r.rect.width(), r.rect.height());
    NativeWindowOptions options;
    options.rect = r.rect;
    options.title = r.title;
    options.className = r.windowClass->name;
    options.perPixelAlpha = (r.exStyle & kExStyleLayered) != 0;
    options.clickThrough = (r.exStyle & kExStyleTransparent) != 0;
    options.unmanaged = options.clickThrough && (r.style & kStylePopup) != 0;
    options.decorated = (r.style & kStyleCaption) == kStyleCaption;
    if (WindowRecord* owner = Find(r.owner)) {
        options.owner = owner->native;
    }
    r.native = backend.createWindow(options);
    // A zero native id gets no entry in the natives map. The window still joins the z-order.
    if (r.native != 0) {
        s.natives[r.native] = r.handle;
    }
    auto ownerAt = std::find(s.zorder.begin(), s.zorder.end(), r.owner);
    // A click-through window whose owner is in the z-order goes right after it, just behind. Every
    // other top-level window goes in front.
    if (options.clickThrough && ownerAt != s.zorder.end()) {
        s.zorder.insert(ownerAt + 1, r.handle);
    } else {
        s.zorder.insert(s.zorder.begin(), r.handle);
    }
}

// The new window's record, entered in the system; none when the class is
// unknown or a child has no parent.
WindowHandle EnterRecord(Backend& backend, CreationRequest& request) {
    // Class names match without regard to case through Lowered. For a top-level window,
    // parentOrOwner may be null or unknown, and then it has no owner.
    System& s = Sys();
    Lock lock(s.mutex);
    auto it = s.classes.find(Lowered(request.className));
    if (it == s.classes.end()) {
        return WindowHandle::None;
    }
    WindowRecord* parent = Find(request.parentOrOwner);
    if (request.child() && parent == nullptr) {
        return WindowHandle::None;
    }
    auto record = std::make_unique<WindowRecord>();
    WindowRecord& r = *record;
    r.handle = WindowHandle{s.nextHandle};
    // Handles step by two from 0x10000, so they run 0x10000, 0x10002 and so on. No handle is given
    // out twice.
    s.nextHandle += 2;
    r.windowClass = it->second;
    r.procedure = it->second->procedure;
    // Visible, minimized and maximized are stripped here. CreateWindowEx shows the window later
    // through ShowWindow, after the creation messages.
    r.style = request.style & ~(kStyleVisible | kStyleMinimize | kStyleMaximize);
    r.exStyle = request.exStyle;
    r.title = request.title;
    r.id = request.menuOrId;
    // The window belongs to the creating thread's queue. Messages posted to it go there.
    r.queue = CurrentQueue();
    if (request.child()) {
        r.parent = parent->handle;
    } else {
        // The owner is the root of the given window. Naming a child as owner makes its top-level
        // ancestor the owner.
        WindowRecord* ownerRoot = FindRoot(parent);
        r.owner = ownerRoot != nullptr ? ownerRoot->handle : WindowHandle::None;
    }
    FillDefaultPlacement(request, backend.workArea());
    // Negative sizes become 0. The restore rectangle starts as the initial rectangle.
    r.rect = Rect::fromSize(request.x, request.y, std::max(request.width, 0),
                            std::max(request.height, 0));
    r.restoreRect = r.rect;
    if (request.child()) {
        // Children are kept bottom first, so a new child is on top of its siblings.
        parent->children.push_back(r.handle);
    } else {
        AttachNativeWindow(backend, r);
    }
    const WindowHandle handle = r.handle;
    s.windows[handle] = std::move(record);
    return handle;
}

// The procedure places the client area inside the window; false when the
// window is gone.
bool TakeClientInsets(WindowHandle handle) {
    // The procedure gets the window rectangle and shrinks proposed[0] to the client area. The
    // insets are the differences. For a rect (0,0,200,100) shrunk to (4,24,196,96), the insets are
    // left 4, top 24, right 4 and bottom 4.
    NcCalcSizeParams calc;
    {
        Lock lock(Sys().mutex);
        WindowRecord* r = Find(handle);
        if (r == nullptr) {
            return false;
        }
        calc.proposed[0] = r->rect;
    }
    // No lock is held during the send. The record is looked up again afterwards because the
    // procedure may have destroyed the window.
    Send(handle, kMsgNcCalcSize, 0, reinterpret_cast<LParam>(&calc));
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(handle);
    if (r == nullptr) {
        return false;
    }
    r->clientInsets =
        Rect{calc.proposed[0].left - r->rect.left, calc.proposed[0].top - r->rect.top,
             r->rect.right - calc.proposed[0].right, r->rect.bottom - calc.proposed[0].bottom};
    return true;
}

// The procedure's part of creation, in the Windows order; false (and the
// window gone) when the procedure refused or destroyed it.
bool RunCreationMessages(WindowHandle handle, const CreationRequest& request, Backend& backend) {
    // Order: kMsgGetMinMaxInfo (top-level only, with the work area as the max sizes; its answer is
    // not kept here), then kMsgNcCreate, the client insets, and kMsgCreate. IsWindow is rechecked
    // because any procedure may destroy the window.
    CreateParams params = request.params();
    if (!request.child()) {
        MinMaxInfo info;
        Rect work = backend.workArea();
        info.maxSize = {work.width(), work.height()};
        info.maxTrackSize = {work.width(), work.height()};
        Send(handle, kMsgGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
    }
    // A zero answer to kMsgNcCreate refuses the window. It is torn down with kMsgNcDestroy only,
    // so the procedure never sees kMsgDestroy.
    if (Send(handle, kMsgNcCreate, 0, reinterpret_cast<LParam>(&params)) == 0) {
        SendNcDestroyTree(handle);
        return false;
    }
    if (!IsWindow(handle) || !TakeClientInsets(handle)) {
        return false;
    }
    // A -1 answer to kMsgCreate goes through the full DestroyWindow, so the procedure gets
    // kMsgDestroy and kMsgNcDestroy.
    if (Send(handle, kMsgCreate, 0, reinterpret_cast<LParam>(&params)) == -1) {
        DestroyWindow(handle);
        return false;
    }
    return IsWindow(handle);
}

// The new window learns its size and place.
void SendInitialPlacement(WindowHandle handle) {
    // The values are read under the lock and sent after it is released. kMsgSize carries the
    // client size and kMsgMove the origin from ReportedClientOrigin.
    Size client;
    Point origin;
    {
        Lock lock(Sys().mutex);
        WindowRecord* r = Find(handle);
        if (r == nullptr) {
            return;
        }
        client = r->clientSize();
        origin = ReportedClientOrigin(r);
    }
    Send(handle, kMsgSize, kSizeRestored, MakeLParam(client.width, client.height));
    Send(handle, kMsgMove, 0, MakeLParam(origin.x, origin.y));
}

}  // namespace

RegisterResult RegisterWindowClass(const WindowClass& windowClass) {
    // A class needs a non-empty name and a procedure. Names differing only in case count as the
    // same class.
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
    // Starts the layer first, so built-in classes registered at startup can be found.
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
    // Starts the layer if needed. Every later step checks the window again, since the procedures
    // run in between may destroy it. A window destroyed along the way yields None.
    Backend& backend = EnsureUi();
    CreationRequest request{.exStyle = exStyle,
                            .className = std::wstring(className),
                            .title = std::wstring(title),
                            .style = style,
                            .x = x,
                            .y = y,
                            .width = width,
                            .height = height,
                            .parentOrOwner = parentOrOwner,
                            .menuOrId = menuOrId,
                            .createParam = createParam};
    const WindowHandle handle = EnterRecord(backend, request);
    if (handle == WindowHandle::None || !RunCreationMessages(handle, request, backend)) {
        return WindowHandle::None;
    }
    SendInitialPlacement(handle);
    // The visible bit was stripped from the record, so it comes back through ShowWindow. The
    // window then gets the usual show messages after its size and move.
    if ((style & kStyleVisible) != 0 && IsWindow(handle)) {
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
        // A repeat call during teardown, from a procedure or an owned window, returns true without
        // starting again.
        if (r->destroying) {
            return true;
        }
        r->destroying = true;
        // Owned windows are gathered under the lock but destroyed outside it, each by its own full
        // DestroyWindow, before this window's messages.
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
        // A procedure run while owned windows were destroyed may already have removed this window.
        // That still counts as success.
        if (r == nullptr) {
            return true;
        }
        // A visible child has its area repainted in the parent. A top-level window has its native
        // window hidden.
        if (wasVisible) {
            r->style &= ~kStyleVisible;
            if (child) {
                InvalidateParentArea(r, r->rect);
            } else if (r->native != 0) {
                s.backend->showWindow(r->native, false, false);
            }
        }
        // Focus or capture anywhere in the window's tree is dropped before the messages go out.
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
    // Activation moves on before kMsgDestroy, while the window still exists.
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
    // With no procedure, the default handling answers.
    if (procedure == nullptr) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    return procedure(window, message, wParam, lParam);
}

WindowProc SetWindowProc(WindowHandle window, WindowProc procedure) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    // A null procedure is refused and nothing changes. Otherwise the previous procedure is
    // returned.
    if (r == nullptr || procedure == nullptr) {
        return nullptr;
    }
    return std::exchange(r->procedure, procedure);
}

WindowProc GetWindowProc(WindowHandle window) {
    return WithWindow(window, [](WindowRecord& r) { return r.procedure; });
}

LParam SetWindowUserData(WindowHandle window, LParam value) {
    return WithWindow(window,
                      [value](WindowRecord& r) { return std::exchange(r.userData, value); });
}

LParam GetWindowUserData(WindowHandle window) {
    return WithWindow(window, [](WindowRecord& r) { return r.userData; });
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
    return WithWindow(window, [](WindowRecord& r) { return r.style; });
}

std::uint32_t SetWindowExStyle(WindowHandle window, std::uint32_t exStyle) {
    // The whole extended style is replaced. The previous value is returned, or 0 for a gone
    // window.
    return WithWindow(window,
                      [exStyle](WindowRecord& r) { return std::exchange(r.exStyle, exStyle); });
}

std::uint32_t GetWindowExStyle(WindowHandle window) {
    return WithWindow(window, [](WindowRecord& r) { return r.exStyle; });
}

std::intptr_t GetWindowId(WindowHandle window) {
    return WithWindow(window, [](WindowRecord& r) { return r.id; });
}

std::wstring GetWindowClassName(WindowHandle window) {
    return WithWindow(window, [](WindowRecord& r) { return r.windowClass->name; });
}

WindowHandle GetParentWindow(WindowHandle window) {
    // Only a child has a parent and only a top-level window has an owner. The other handle is
    // reported as None even if set.
    return WithWindow(window,
                      [](WindowRecord& r) { return r.isChild() ? r.parent : WindowHandle::None; });
}

WindowHandle GetOwnerWindow(WindowHandle window) {
    return WithWindow(window,
                      [](WindowRecord& r) { return r.isChild() ? WindowHandle::None : r.owner; });
}

WindowHandle GetRootWindow(WindowHandle window) {
    Lock lock(Sys().mutex);
    WindowRecord* r = FindRoot(Find(window));
    return r ? r->handle : WindowHandle::None;
}

bool IsChildWindow(WindowHandle parent, WindowHandle window) {
    Lock lock(Sys().mutex);
    // A window is not its own child here, though IsWithin counts it.
    return parent != window && IsWithin(parent, window);
}

bool SetWindowText(WindowHandle window, std::wstring_view text) {
    // The view may lack a terminator, so the text is copied to get one that lives through the
    // send. Any nonzero answer counts as success.
    std::wstring copy(text);
    return Send(window, kMsgSetText, 0, reinterpret_cast<LParam>(copy.c_str())) != 0;
}

std::wstring GetWindowText(WindowHandle window) {
    auto length = Send(window, kMsgGetTextLength);
    if (length <= 0) {
        return std::wstring();
    }
    // One extra slot for the terminator. With a length of 5, the buffer holds 6 and kMsgGetText is
    // told 6. The count copied is clamped to 0..5 before the buffer is trimmed, so a wrong answer
    // cannot grow it.
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    auto copied = Send(window, kMsgGetText, buffer.size(), reinterpret_cast<LParam>(buffer.data()));
    buffer.resize(static_cast<size_t>(std::clamp<MessageResult>(copied, 0, length)));
    return buffer;
}

}  // namespace platform::ui
