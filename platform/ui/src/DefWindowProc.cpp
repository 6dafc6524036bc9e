// Default processing of window messages.

#include <algorithm>
#include <cstring>

#include "WindowSystem.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

using namespace detail;

namespace {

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

}  // namespace

MessageResult DefWindowProc(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    System& s = Sys();
    switch (message) {
        case kMsgNcCreate:
            return 1;
        case kMsgNcCalcSize:
        case kMsgNcPaint:
            return 0;
        case kMsgNcActivate:
            return 1;
        case kMsgNcHitTest: {
            Rect r = GetWindowRect(window);
            return r.contains(PointFromLParam(lParam)) ? kHitClient : kHitNowhere;
        }
        case kMsgClose:
            DestroyWindow(window);
            return 0;
        case kMsgSysCommand:
            switch (wParam & 0xFFF0) {
                case kSysCommandClose:
                    Send(window, kMsgClose);
                    return 0;
                case kSysCommandMinimize:
                    ShowWindow(window, kShowMinimize);
                    return 0;
                case kSysCommandMaximize:
                    ShowWindow(window, kShowMaximized);
                    return 0;
                case kSysCommandRestore:
                    ShowWindow(window, kShowRestore);
                    return 0;
                case kSysCommandMove:
                    StartMove(window);
                    return 0;
                default:
                    return 0;
            }
        case kMsgSysKeyDown:
            if (wParam == kKeyF4 && (static_cast<std::uint32_t>(lParam) & kKeyFlagAltDown) != 0) {
                Send(GetRootWindow(window), kMsgSysCommand, kSysCommandClose, 0);
            }
            return 0;
        case kMsgNcLButtonDown:
            if (static_cast<MessageResult>(wParam) == kHitCaption) {
                Send(GetRootWindow(window), kMsgSysCommand, kSysCommandMove | 2, lParam);
            }
            return 0;
        case kMsgNcLButtonDoubleClick:
            if (static_cast<MessageResult>(wParam) == kHitCaption &&
                (GetWindowStyle(GetRootWindow(window)) & kStyleMaximizeBox) != 0) {
                WindowHandle root = GetRootWindow(window);
                Send(root, kMsgSysCommand,
                     IsZoomed(root) ? kSysCommandRestore : kSysCommandMaximize, 0);
            }
            return 0;
        case kMsgSetCursor: {
            WindowHandle parent = GetParentWindow(window);
            if (parent != WindowHandle::None && Send(parent, kMsgSetCursor, wParam, lParam) != 0) {
                return 1;
            }
            MessageResult hit =
                static_cast<std::int16_t>(LowWord(static_cast<std::uintptr_t>(lParam)));
            if (hit == kHitClient) {
                if (static_cast<WindowHandle>(wParam) != window) {
                    return 0;
                }
                CursorShape shape = CursorShape::Arrow;
                {
                    Lock lock(s.mutex);
                    if (WindowRecord* r = Find(window)) {
                        shape = r->windowClass->cursor;
                    }
                }
                SetCursor(shape);
                return 1;
            }
            SetCursor(CursorForHit(hit));
            return 1;
        }
        case kMsgMouseActivate: {
            WindowHandle parent = GetParentWindow(window);
            if (parent != WindowHandle::None) {
                MessageResult r = Send(parent, kMsgMouseActivate, wParam, lParam);
                if (r != 0) {
                    return r;
                }
            }
            return kMouseActivate;
        }
        case kMsgActivate:
            if (LowWord(wParam) != kActivateInactive && HighWord(wParam) == 0) {
                WindowHandle focus = GetFocus();
                bool inside;
                {
                    Lock lock(s.mutex);
                    inside = focus != WindowHandle::None && IsWithin(window, focus);
                }
                if (!inside) {
                    SetFocus(window);
                }
            }
            return 0;
        case kMsgPaint: {
            PaintStruct paint;
            BeginPaint(window, paint);
            EndPaint(window, paint);
            return 0;
        }
        case kMsgEraseBackground: {
            auto* dc = reinterpret_cast<DeviceContext*>(wParam);
            std::optional<Color> background;
            {
                Lock lock(s.mutex);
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
        case kMsgWindowPosChanged: {
            const auto* pos = reinterpret_cast<const WindowPos*>(lParam);
            if (pos == nullptr) {
                return 0;
            }
            Size client;
            Point origin;
            WParam kind = kSizeRestored;
            {
                Lock lock(s.mutex);
                WindowRecord* r = Find(window);
                if (r == nullptr) {
                    return 0;
                }
                client = r->clientSize();
                origin = ReportedClientOrigin(r);
                if ((r->style & kStyleMaximize) != 0) {
                    kind = kSizeMaximized;
                } else if ((r->style & kStyleMinimize) != 0) {
                    kind = kSizeMinimized;
                }
            }
            if ((pos->flags & kPosNoMove) == 0) {
                Send(window, kMsgMove, 0, MakeLParam(origin.x, origin.y));
            }
            if ((pos->flags & kPosNoSize) == 0) {
                Send(window, kMsgSize, kind, MakeLParam(client.width, client.height));
            }
            return 0;
        }
        case kMsgSetText: {
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            Lock lock(s.mutex);
            WindowRecord* r = Find(window);
            if (r == nullptr) {
                return 0;
            }
            r->title = text ? std::wstring(text) : std::wstring();
            if (!r->isChild() && r->native != 0) {
                s.backend->setTitle(r->native, r->title);
            }
            return 1;
        }
        case kMsgGetTextLength: {
            Lock lock(s.mutex);
            WindowRecord* r = Find(window);
            return r ? static_cast<MessageResult>(r->title.size()) : 0;
        }
        case kMsgGetText: {
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            if (buffer == nullptr || wParam == 0) {
                return 0;
            }
            Lock lock(s.mutex);
            WindowRecord* r = Find(window);
            if (r == nullptr) {
                buffer[0] = L'\0';
                return 0;
            }
            size_t n = std::min<size_t>(r->title.size(), wParam - 1);
            std::copy_n(r->title.data(), n, buffer);
            buffer[n] = L'\0';
            return static_cast<MessageResult>(n);
        }
        case kMsgRButtonUp: {
            Point client = PointFromLParam(lParam);
            Send(window, kMsgContextMenu, static_cast<WParam>(window),
                 LParamFromPoint(ClientToScreen(window, client)));
            return 0;
        }
        case kMsgContextMenu:
        case kMsgMouseWheel: {
            WindowHandle parent = GetParentWindow(window);
            return parent != WindowHandle::None ? Send(parent, message, wParam, lParam) : 0;
        }
        default:
            return 0;
    }
}

}  // namespace platform::ui
