// The manager's routing of window messages to controls: mouse, keys,
// timers, painting, closing and the deferred work.
#include <cwctype>
#include <utility>

#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/ContainerUI.h"
#include "skinui/ControlUI.h"
#include "skinui/UiInspection.h"
#include "skinui/WindowUIManager.h"
#include "window/TimerTable.h"
#include "window/TooltipWindow.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

bool IsMouseMessage(ui::MessageId uMsg) {
    return uMsg >= ui::kMsgMouseFirst && uMsg < ui::kMsgMouseWheel;
}

// The first visible, enabled control whose shortcut is `wanted`.
CControlUI* FindShortcut(CControlUI* control, wchar_t wanted) {
    if (control == nullptr || !control->IsVisible() || !control->IsEnabled()) {
        return nullptr;
    }
    if (control->GetShortcut() != 0 &&
        static_cast<wchar_t>(std::towupper(static_cast<wint_t>(control->GetShortcut()))) ==
            wanted) {
        return control;
    }
    if (auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"))) {
        for (int i = 0; i < container->GetCount(); ++i) {
            if (CControlUI* found = FindShortcut(container->GetItemAt(i), wanted)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

std::uint16_t CWindowUIManager::KeyState() const {
    const auto down = [](unsigned key) { return (ui::GetKeyState(key) & ui::kKeyStateDown) != 0; };
    std::uint16_t state = 0;
    state |= down(ui::kKeyLButton) ? UIKEYSTATE_LBUTTON : 0;
    state |= down(ui::kKeyRButton) ? UIKEYSTATE_RBUTTON : 0;
    state |= down(ui::kKeyShift) ? UIKEYSTATE_SHIFT : 0;
    state |= down(ui::kKeyControl) ? UIKEYSTATE_CONTROL : 0;
    state |= down(ui::kKeyMenu) ? UIKEYSTATE_ALT : 0;
    return state;
}

void CWindowUIManager::SendEvent(CControlUI* control, int type, ui::WParam wParam,
                                 ui::LParam lParam, char16_t key) {
    if (control == nullptr) {
        return;
    }
    TEventMsg event;
    event.Type = type;
    event.pSender = control;
    event.dwTimestamp = ui::GetTickCount();
    event.ptMouse = lastMouse_;
    event.chKey = key;
    event.wKeyState = KeyState();
    event.wParam = wParam;
    event.lParam = lParam;
    control->Event(event);
}

CControlUI* CWindowUIManager::OwnControlAt(ui::Point point) const {
    CControlUI* control = FindControl(point);
    return control != nullptr && control->GetManager() == this ? control : nullptr;
}

bool CWindowUIManager::HandleWindowMessage(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam,
                                           ui::MessageResult& result) {
    if (hWndPaint_ == ui::WindowHandle::None) {
        return false;
    }
    CUiInspection::NoteWindowMessage(*this, uMsg, wParam);
    if (IsMouseMessage(uMsg)) {
        RememberMousePosition(ui::PointFromLParam(lParam));
    }
    const std::vector<IMessageFilterUI*> filters = messageFilters_;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        const ui::MessageResult answer = filter->FilterMessage(uMsg, wParam, lParam, handled);
        if (handled) {
            result = answer;
            return true;
        }
    }
    switch (uMsg) {
        case WM_APP_DEFERRED_WORK:
            DeliverQueuedNotifications();
            DeleteDelayedControls();
            result = 0;
            return true;
        case ui::kMsgGetMinMaxInfo:
            if (auto* info = reinterpret_cast<ui::MinMaxInfo*>(lParam)) {
                const ui::Size minimum = settings_.minInfo;
                const ui::Size maximum = settings_.maxInfo;
                if (minimum.width > 0) {
                    info->minTrackSize.x = minimum.width;
                }
                if (minimum.height > 0) {
                    info->minTrackSize.y = minimum.height;
                }
                if (maximum.width > 0) {
                    info->maxTrackSize.x = maximum.width;
                }
                if (maximum.height > 0) {
                    info->maxTrackSize.y = maximum.height;
                }
            }
            return false;
        case ui::kMsgEraseBackground:
            result = 1;
            return true;
        case ui::kMsgPaint:
            PaintWindow();
            result = 0;
            return true;
        case ui::kMsgSize:
            if (focus_ != nullptr) {
                SendEvent(focus_, UIEVENT_WINDOWSIZE);
            }
            if (root_) {
                root_->NeedUpdate();
            }
            NeedUpdate();
            return false;
        case ui::kMsgTimer: {
            const TTimerInfo* timer = timers_->FindRunning(hWndPaint_, wParam);
            if (timer == nullptr) {
                return false;
            }
            SendEvent(timer->pSender, UIEVENT_TIMER, timer->nLocalID, lParam);
            result = 0;
            return true;
        }
        case ui::kMsgMouseMove:
            return RouteMouseMove(lParam, wParam, result);
        case ui::kMsgMouseHover:
            mouseTracking_ = false;
            if (hover_ != nullptr) {
                CControlUI* control = hover_;
                SendEvent(control, UIEVENT_MOUSEHOVER, wParam, lParam);
                if (hover_ == control && !control->GetToolTip().empty()) {
                    if (!tooltip_) {
                        tooltip_ = std::make_unique<CTooltipWindow>();
                    }
                    tooltip_->Show(hWndPaint_, ui::ClientToScreen(hWndPaint_, lastMouse_),
                                   control->GetToolTip(), control->GetToolTipWidth(),
                                   GetDefaultFontInfo().hFont);
                }
            }
            return false;
        case ui::kMsgMouseLeave:
            return RouteMouseLeave();
        case ui::kMsgLButtonDown:
        case ui::kMsgLButtonDoubleClick:
        case ui::kMsgLButtonUp:
        case ui::kMsgRButtonDown:
        case ui::kMsgContextMenu:
            return RouteButton(uMsg, wParam, lParam);
        case ui::kMsgMouseWheel: {
            const ui::Point point = ui::ScreenToClient(hWndPaint_, ui::PointFromLParam(lParam));
            RememberMousePosition(point);
            const auto delta = static_cast<std::int16_t>(ui::HighWord(wParam));
            if (CControlUI* control = OwnControlAt(point)) {
                SendEvent(control, UIEVENT_SCROLLWHEEL, delta < 0 ? 1 : 0, lParam);
            }
            // Scrolling may have moved controls under the pointer.
            ui::SendMessage(hWndPaint_, ui::kMsgMouseMove, 0, ui::LParamFromPoint(lastMouse_));
            return false;
        }
        case ui::kMsgSetCursor:
            return RouteSetCursor(wParam, lParam, result);
        case ui::kMsgKeyDown:
        case ui::kMsgChar:
        case ui::kMsgKeyUp:
            return RouteKey(uMsg, wParam, lParam);
        case ui::kMsgClose:
            RouteClose();
            return false;
        case ui::kMsgCommand:
        case ui::kMsgCtlColorEdit:
        case ui::kMsgCtlColorStatic: {
            const auto child = static_cast<ui::WindowHandle>(lParam);
            if (lParam == 0 || !ui::IsWindow(child)) {
                return false;
            }
            result = ui::SendMessage(child, uMsg + ui::kMsgReflectBase, wParam, lParam);
            return true;
        }
        case ui::kMsgMouseActivate:
            if (IsNoActivate()) {
                result = ui::kMouseNoActivate;
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool CWindowUIManager::RouteMouseMove(ui::LParam lParam, ui::WParam, ui::MessageResult&) {
    if (!mouseTracking_) {
        ui::TrackMouseEvent(hWndPaint_, ui::kTrackHover | ui::kTrackLeave, hoverTime_);
        mouseTracking_ = true;
    }
    const ui::Point point = ui::PointFromLParam(lParam);
    RememberMousePosition(point);
    CControlUI* under = FindControl(point);
    if (under != nullptr && under->GetManager() != this) {
        return false;
    }
    if (!mouseCapture_ && under != hover_) {
        const std::vector<CControlUI*> leaving = mouseLeaveNeeded_;
        for (CControlUI* control : leaving) {
            SendEvent(control, UIEVENT_MOUSELEAVE);
        }
        if (hover_ != nullptr) {
            CControlUI* old = hover_;
            hover_ = nullptr;
            HideTooltip();
            SendEvent(old, UIEVENT_MOUSELEAVE);
        }
        // The leave handlers may have deleted the control under the pointer.
        under = FindControl(point);
        if (under != nullptr && under->GetManager() == this) {
            hover_ = under;
            SendEvent(under, UIEVENT_MOUSEENTER);
        }
    }
    if (pressed_ != nullptr) {
        SendEvent(pressed_, UIEVENT_MOUSEMOVE);
    } else if (under != nullptr && under == FindControl(point)) {
        SendEvent(under, UIEVENT_MOUSEMOVE);
    }
    return false;
}

bool CWindowUIManager::RouteMouseLeave() {
    HideTooltip();
    if (mouseTracking_) {
        ui::Point point{-1, -1};
        if (ui::GetActiveWindow() == hWndPaint_) {
            const ui::Point cursor = ui::ScreenToClient(hWndPaint_, ui::GetCursorPos());
            if (ui::GetClientRect(hWndPaint_).contains(cursor) &&
                ui::WindowFromPoint(ui::GetCursorPos()) == hWndPaint_) {
                point = cursor;
            }
        }
        ui::SendMessage(hWndPaint_, ui::kMsgMouseMove, 0, ui::LParamFromPoint(point));
    }
    mouseTracking_ = false;
    return false;
}

bool CWindowUIManager::RouteButton(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam) {
    const ui::Point point = ui::PointFromLParam(lParam);
    switch (uMsg) {
        case ui::kMsgLButtonDown: {
            if (!IsNoActivate()) {
                ui::SetFocus(hWndPaint_);
            }
            CControlUI* control = OwnControlAt(point);
            if (control == nullptr) {
                return false;
            }
            pressed_ = control;
            control->SetFocus();
            if (pressed_ != control) {
                return false;
            }
            ui::SetCapture(hWndPaint_);
            mouseCapture_ = true;
            SendEvent(control, UIEVENT_BUTTONDOWN, wParam, lParam);
            return false;
        }
        case ui::kMsgLButtonDoubleClick: {
            if (!IsNoActivate()) {
                ui::SetFocus(hWndPaint_);
            }
            CControlUI* control = OwnControlAt(point);
            if (control == nullptr) {
                return false;
            }
            ui::SetCapture(hWndPaint_);
            mouseCapture_ = true;
            pressed_ = control;
            SendEvent(control, UIEVENT_DBLCLICK, wParam, lParam);
            return false;
        }
        case ui::kMsgLButtonUp:
            ReleasePressed(UIEVENT_BUTTONUP, wParam, lParam);
            return false;
        case ui::kMsgRButtonDown: {
            CControlUI* control = OwnControlAt(point);
            if (control == nullptr) {
                return false;
            }
            control->SetFocus();
            pressed_ = control;
            SendEvent(control, UIEVENT_RBUTTONDOWN, wParam, lParam);
            return false;
        }
        case ui::kMsgContextMenu:
            ReleasePressed(UIEVENT_CONTEXTMENU, wParam, lParam);
            return false;
        default:
            return false;
    }
}

void CWindowUIManager::ReleasePressed(int type, ui::WParam wParam, ui::LParam lParam) {
    if (pressed_ == nullptr) {
        return;
    }
    ReleaseCapture();
    // Forgotten before the event: its handler may press or delete controls.
    CControlUI* control = std::exchange(pressed_, nullptr);
    SendEvent(control, type, wParam, lParam);
}

bool CWindowUIManager::RouteSetCursor(ui::WParam, ui::LParam lParam, ui::MessageResult& result) {
    if (ui::LowWord(static_cast<std::uintptr_t>(lParam)) != ui::kHitClient) {
        return false;
    }
    if (mouseCapture_) {
        result = 1;
        return true;
    }
    const ui::Point point = ui::ScreenToClient(hWndPaint_, ui::GetCursorPos());
    CControlUI* control = OwnControlAt(point);
    if (control == nullptr || (control->GetControlFlags() & UIFLAG_SETCURSOR) == 0) {
        return false;
    }
    SendEvent(control, UIEVENT_SETCURSOR);
    result = 1;
    return true;
}

bool CWindowUIManager::RouteKey(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam) {
    const auto key = static_cast<char16_t>(wParam);
    if (uMsg == ui::kMsgKeyUp) {
        if (keyDown_ == nullptr) {
            return false;
        }
        CControlUI* control = keyDown_;
        keyDown_ = nullptr;
        SendEvent(control, UIEVENT_KEYUP, wParam, lParam, key);
        return false;
    }
    if (focus_ == nullptr) {
        return false;
    }
    if (uMsg == ui::kMsgKeyDown) {
        keyDown_ = focus_;
        SendEvent(focus_, UIEVENT_KEYDOWN, wParam, lParam, key);
    } else {
        SendEvent(focus_, UIEVENT_CHAR, wParam, lParam, key);
    }
    return false;
}

void CWindowUIManager::RouteClose() {
    if (hover_ != nullptr) {
        CControlUI* control = hover_;
        hover_ = nullptr;
        SendEvent(control, UIEVENT_MOUSELEAVE);
    }
    if (pressed_ != nullptr) {
        CControlUI* control = pressed_;
        pressed_ = nullptr;
        SendEvent(control, UIEVENT_BUTTONUP);
    }
    SetFocus(nullptr, false);
    if (ui::GetActiveWindow() == hWndPaint_) {
        const bool child = (ui::GetWindowStyle(hWndPaint_) & ui::kStyleChild) != 0;
        const ui::WindowHandle next =
            child ? ui::GetParentWindow(hWndPaint_) : ui::GetOwnerWindow(hWndPaint_);
        if (next != ui::WindowHandle::None) {
            ui::SetFocus(next);
        }
    }
    tooltip_.reset();
}

void CWindowUIManager::HideTooltip() {
    if (tooltip_) {
        tooltip_->Hide();
    }
}

ui::WindowHandle CWindowUIManager::GetTooltipWindow() const {
    return tooltip_ ? tooltip_->GetHWND() : ui::WindowHandle::None;
}

bool CWindowUIManager::PaintWindow() {
    ui::PaintStruct paint;
    ui::DeviceContext* dc = ui::BeginPaint(hWndPaint_, paint);
    if (dc == nullptr) {
        return false;
    }
    Paint(*dc, ui::GetClientRect(hWndPaint_), paint.paintRect);
    ui::EndPaint(hWndPaint_, paint);
    CUiInspection::Refresh();
    return true;
}

bool CWindowUIManager::PreHandleMessage(ui::WindowHandle, ui::MessageId uMsg, ui::WParam wParam,
                                        ui::LParam lParam, ui::MessageResult& result) {
    const std::vector<IMessageFilterUI*> filters = preMessageFilters_;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        const ui::MessageResult answer = filter->FilterMessage(uMsg, wParam, lParam, handled);
        if (handled) {
            result = answer;
            return true;
        }
    }
    switch (uMsg) {
        case ui::kMsgKeyDown:
            if (wParam == ui::kKeyTab) {
                SetNextTabControl((ui::GetKeyState(ui::kKeyShift) & ui::kKeyStateDown) == 0);
                return true;
            }
            return false;
        case ui::kMsgSysKeyDown:
            if (focus_ != nullptr) {
                SendEvent(focus_, UIEVENT_SYSKEY, wParam, lParam, static_cast<char16_t>(wParam));
            }
            return false;
        case ui::kMsgSysChar: {
            const auto wanted = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(wParam)));
            CControlUI* target = FindShortcut(root_.get(), wanted);
            if (target == nullptr) {
                return false;
            }
            target->SetFocus();
            target->Activate();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace SkinUI
