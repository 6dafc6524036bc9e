// Default processing of window messages: one handler per message.

#include <algorithm>
#include <cstring>

#include "WindowSystem.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

using namespace detail;

namespace {

// Opposite edges share one sizing shape, e.g. left and right both give the west-east arrow; any
// other code, the client area included, gives the plain arrow.
CursorShape CursorForHit(MessageResult hit) {
    switch (hit) {
        case kHitLeft:
        case kHitRight:
            return CursorShape::SizeWestEast;
        case kHitTop:
        case kHitBottom:
            return CursorShape::SizeNorthSouth;
        case kHitTopLeft:
        case kHitBottomRight:
            return CursorShape::SizeNorthWestSouthEast;
        case kHitTopRight:
        case kHitBottomLeft:
            return CursorShape::SizeNorthEastSouthWest;
        default:
            return CursorShape::Arrow;
    }
}

// Copies what it needs under the lock and releases it before Send, so the lock is not held while
// the window's procedure runs; maximised or unknown windows are not moved.
void StartMove(WindowHandle window) {
    System& s = Sys();
    WindowHandle root;
    NativeId native = 0;
    Point cursor;
    Rect rect;
    {
        Lock lock(s.mutex);
        WindowRecord* r = FindRoot(Find(window));
        if (r == nullptr || (r->style & kStyleMaximize) != 0) {
            return;
        }
        root = r->handle;
        native = r->native;
        cursor = s.input.cursor;
        rect = r->rect;
    }
    Send(root, kMsgEnterSizeMove);
    bool byWindowManager;
    {
        Lock lock(s.mutex);
        // The window manager is asked to move only a native window with the left button held; if
        // it accepts, kMsgExitSizeMove is sent at once, otherwise a move loop is recorded with the
        // start cursor, rectangle and button state.
        byWindowManager =
            native != 0 && s.input.keys[kKeyLButton] && s.backend->beginMove(native, cursor);
        if (!byWindowManager) {
            s.input.move = InputState::MoveLoop{root, cursor, rect, s.input.keys[kKeyLButton]};
        }
    }
    if (byWindowManager) {
        Send(root, kMsgExitSizeMove);
    }
}

// One handler per message with default processing; every other message
// gets 0 (kMsgNcCalcSize: the client area is the whole window; kMsgNcPaint:
// no frame is drawn).
using DefaultHandler = MessageResult (*)(WindowHandle, MessageId, WParam, LParam);

// Returns 1 whatever the arguments; the table gives it to kMsgNcCreate and kMsgNcActivate.
MessageResult Yes(WindowHandle, MessageId, WParam, LParam) {
    return 1;
}

// With no frame, any point inside the window rectangle is client area and any point outside is
// nowhere; no border or caption codes come from here.
MessageResult OnNcHitTest(WindowHandle window, MessageId, WParam, LParam lParam) {
    Rect r = GetWindowRect(window);
    return r.contains(PointFromLParam(lParam)) ? kHitClient : kHitNowhere;
}

// The default close destroys the window directly; a procedure that handles kMsgClose without
// passing it here keeps the window.
MessageResult OnClose(WindowHandle window, MessageId, WParam, LParam) {
    DestroyWindow(window);
    return 0;
}

MessageResult OnSysCommand(WindowHandle window, MessageId, WParam wParam, LParam) {
    // The low four bits are masked off, so the kSysCommandMove | 2 sent by OnNcLButtonDown still
    // selects the move case.
    switch (wParam & 0xFFF0) {
        case kSysCommandClose:
            Send(window, kMsgClose);
            break;
        case kSysCommandMinimize:
            ShowWindow(window, kShowMinimize);
            break;
        case kSysCommandMaximize:
            ShowWindow(window, kShowMaximized);
            break;
        case kSysCommandRestore:
            ShowWindow(window, kShowRestore);
            break;
        case kSysCommandMove:
            StartMove(window);
            break;
        default:
            break;
    }
    return 0;
}

// Alt+F4 asks the top-level window to close.
MessageResult OnSysKeyDown(WindowHandle window, MessageId, WParam wParam, LParam lParam) {
    // The Alt flag in lParam separates Alt+F4 from F4 alone; the request goes to the root, so a
    // focused child closes its top-level window.
    if (wParam == kKeyF4 && (static_cast<std::uint32_t>(lParam) & kKeyFlagAltDown) != 0) {
        Send(GetRootWindow(window), kMsgSysCommand, kSysCommandClose, 0);
    }
    return 0;
}

// A press on the caption drags the window.
MessageResult OnNcLButtonDown(WindowHandle window, MessageId, WParam wParam, LParam lParam) {
    if (static_cast<MessageResult>(wParam) == kHitCaption) {
        Send(GetRootWindow(window), kMsgSysCommand, kSysCommandMove | 2, lParam);
    }
    return 0;
}

// A double click on the caption of a window with a maximise box toggles it.
MessageResult OnNcLButtonDoubleClick(WindowHandle window, MessageId, WParam wParam, LParam) {
    // Both the style check and the toggle use the root window, so a caption press in a child acts
    // on its top-level; IsZoomed chooses restore or maximise.
    if (static_cast<MessageResult>(wParam) == kHitCaption &&
        (GetWindowStyle(GetRootWindow(window)) & kStyleMaximizeBox) != 0) {
        WindowHandle root = GetRootWindow(window);
        Send(root, kMsgSysCommand, IsZoomed(root) ? kSysCommandRestore : kSysCommandMaximize, 0);
    }
    return 0;
}

// The parent chooses first; over the client area the class's cursor, over
// a border the sizing arrow.
MessageResult OnSetCursor(WindowHandle window, MessageId, WParam wParam, LParam lParam) {
    WindowHandle parent = GetParentWindow(window);
    // A parent answering nonzero has chosen the cursor and its choice stands.
    if (parent != WindowHandle::None && Send(parent, kMsgSetCursor, wParam, lParam) != 0) {
        return 1;
    }
    // The int16 cast keeps negative hit codes negative after the low word is taken.
    MessageResult hit = static_cast<std::int16_t>(LowWord(static_cast<std::uintptr_t>(lParam)));
    if (hit != kHitClient) {
        SetCursor(CursorForHit(hit));
        return 1;
    }
    // wParam names the window under the cursor; when a child's message reaches its parent here,
    // they differ, so the parent answers 0 and the child sets its own class cursor.
    if (static_cast<WindowHandle>(wParam) != window) {
        return 0;
    }
    CursorShape shape = CursorShape::Arrow;
    {
        Lock lock(Sys().mutex);
        if (WindowRecord* r = Find(window)) {
            shape = r->windowClass->cursor;
        }
    }
    SetCursor(shape);
    return 1;
}

MessageResult OnMouseActivate(WindowHandle window, MessageId, WParam wParam, LParam lParam) {
    WindowHandle parent = GetParentWindow(window);
    if (parent != WindowHandle::None) {
        // A parent's nonzero answer decides; only otherwise is the window activated by default.
        MessageResult r = Send(parent, kMsgMouseActivate, wParam, lParam);
        if (r != 0) {
            return r;
        }
    }
    return kMouseActivate;
}

// An activated window takes the focus unless it is already inside it.
MessageResult OnActivate(WindowHandle window, MessageId, WParam wParam, LParam) {
    // Nothing is done on deactivation or when the high word of wParam is set.
    if (LowWord(wParam) == kActivateInactive || HighWord(wParam) != 0) {
        return 0;
    }
    WindowHandle focus = GetFocus();
    bool inside;
    {
        Lock lock(Sys().mutex);
        inside = focus != WindowHandle::None && IsWithin(window, focus);
    }
    if (!inside) {
        SetFocus(window);
    }
    return 0;
}

MessageResult OnPaint(WindowHandle window, MessageId, WParam, LParam) {
    // An unhandled kMsgPaint still runs the begin and end pair with no drawing between.
    PaintStruct paint;
    BeginPaint(window, paint);
    EndPaint(window, paint);
    return 0;
}

// The class's background, when it has one.
MessageResult OnEraseBackground(WindowHandle window, MessageId, WParam wParam, LParam) {
    // wParam carries the device context; 1 is returned only when the background was filled, 0 when
    // nothing was erased.
    auto* dc = reinterpret_cast<DeviceContext*>(wParam);
    std::optional<Color> background;
    {
        Lock lock(Sys().mutex);
        if (WindowRecord* r = Find(window)) {
            background = r->windowClass->background;
        }
    }
    if (dc == nullptr || !background) {
        return 0;
    }
    dc->fillRect(GetClientRect(window), *background);
    return 1;
}

// A changed place becomes kMsgMove and kMsgSize.
MessageResult OnWindowPosChanged(WindowHandle window, MessageId, WParam, LParam lParam) {
    const auto* pos = reinterpret_cast<const WindowPos*>(lParam);
    if (pos == nullptr) {
        return 0;
    }
    Size client;
    Point origin;
    // Maximised is tested before minimised, and neither style leaves the restored kind.
    WParam kind = kSizeRestored;
    {
        Lock lock(Sys().mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr) {
            return 0;
        }
        client = r->clientSize();
        // The reported origin comes from ReportedClientOrigin rather than from the WindowPos, and
        // both values are read under the lock, which is released before the sends.
        origin = ReportedClientOrigin(r);
        if ((r->style & kStyleMaximize) != 0) {
            kind = kSizeMaximized;
        } else if ((r->style & kStyleMinimize) != 0) {
            kind = kSizeMinimized;
        }
    }
    // Each of the two messages is skipped when its no-move or no-size flag is set.
    if ((pos->flags & kPosNoMove) == 0) {
        Send(window, kMsgMove, 0, MakeLParam(origin.x, origin.y));
    }
    if ((pos->flags & kPosNoSize) == 0) {
        Send(window, kMsgSize, kind, MakeLParam(client.width, client.height));
    }
    return 0;
}

MessageResult OnSetText(WindowHandle window, MessageId, WParam, LParam lParam) {
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    System& s = Sys();
    Lock lock(s.mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        return 0;
    }
    // A null text clears the title; the native title changes only for a top-level window that has
    // a native window.
    r->title = text ? std::wstring(text) : std::wstring();
    if (!r->isChild() && r->native != 0) {
        s.backend->setTitle(r->native, r->title);
    }
    return 1;
}

MessageResult OnGetTextLength(WindowHandle window, MessageId, WParam, LParam) {
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    // The length counts wchar_t units without the terminator; an unknown window gives 0.
    return r ? static_cast<MessageResult>(r->title.size()) : 0;
}

MessageResult OnGetText(WindowHandle window, MessageId, WParam wParam, LParam lParam) {
    auto* buffer = reinterpret_cast<wchar_t*>(lParam);
    if (buffer == nullptr || wParam == 0) {
        return 0;
    }
    Lock lock(Sys().mutex);
    WindowRecord* r = Find(window);
    if (r == nullptr) {
        buffer[0] = L'\0';
        return 0;
    }
    // wParam is the buffer's capacity including the terminator; e.g. title "Setup" with wParam 4
    // copies "Set" and returns 3. A zero wParam is refused above, as wParam - 1 would wrap.
    size_t n = std::min<size_t>(r->title.size(), wParam - 1);
    std::copy_n(r->title.data(), n, buffer);
    buffer[n] = L'\0';
    return static_cast<MessageResult>(n);
}

// The right button's release asks for a context menu at the screen point.
MessageResult OnRButtonUp(WindowHandle window, MessageId, WParam, LParam lParam) {
    // lParam holds client coordinates, converted to screen ones; wParam names the clicked window.
    Point client = PointFromLParam(lParam);
    Send(window, kMsgContextMenu, static_cast<WParam>(window),
         LParamFromPoint(ClientToScreen(window, client)));
    return 0;
}

// A child leaves the context menu and the wheel to its parent.
MessageResult PassToParent(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    WindowHandle parent = GetParentWindow(window);
    // A top-level window gets 0.
    return parent != WindowHandle::None ? Send(parent, message, wParam, lParam) : 0;
}

struct DefaultMessage {
    MessageId message;
    DefaultHandler handler;
};

// Only the first entry for a message is ever used, since the lookup stops at the first match.
constexpr DefaultMessage kDefaultMessages[] = {
    {kMsgNcCreate, &Yes},
    {kMsgNcActivate, &Yes},
    {kMsgNcHitTest, &OnNcHitTest},
    {kMsgClose, &OnClose},
    {kMsgSysCommand, &OnSysCommand},
    {kMsgSysKeyDown, &OnSysKeyDown},
    {kMsgNcLButtonDown, &OnNcLButtonDown},
    {kMsgNcLButtonDoubleClick, &OnNcLButtonDoubleClick},
    {kMsgSetCursor, &OnSetCursor},
    {kMsgMouseActivate, &OnMouseActivate},
    {kMsgActivate, &OnActivate},
    {kMsgPaint, &OnPaint},
    {kMsgEraseBackground, &OnEraseBackground},
    {kMsgWindowPosChanged, &OnWindowPosChanged},
    {kMsgSetText, &OnSetText},
    {kMsgGetTextLength, &OnGetTextLength},
    {kMsgGetText, &OnGetText},
    {kMsgRButtonUp, &OnRButtonUp},
    {kMsgContextMenu, &PassToParent},
    {kMsgMouseWheel, &PassToParent},
};

}  // namespace

// Looks the message up in kDefaultMessages and runs its handler; any message not listed gets 0.
MessageResult DefWindowProc(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    for (const DefaultMessage& entry : kDefaultMessages) {
        if (entry.message == message) {
            return entry.handler(window, message, wParam, lParam);
        }
    }
    return 0;
}

}  // namespace platform::ui
