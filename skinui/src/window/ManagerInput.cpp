// The manager's routing of window messages: the message filters first, then
// each message to its handler. Mouse and keys have files of their own; the
// window-wide messages (deferred work, size limits, painting, timers,
// closing, reflection to child windows) are handled here.
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/UiInspection.h"
#include "skinui/WindowObserver.h"
#include "skinui/WindowUIManager.h"
#include "window/DeferredDeletion.h"
#include "window/InputState.h"
#include "window/TimerTable.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

bool IsMouseMessage(ui::MessageId uMsg) {
    return uMsg >= ui::kMsgMouseFirst && uMsg < ui::kMsgMouseWheel;
}

// The window's size limits from the skin; a limit of 0 leaves the system's.
void ApplySizeLimits(const WindowSettings& settings, ui::MinMaxInfo& info) {
    if (settings.minInfo.width > 0) {
        info.minTrackSize.x = settings.minInfo.width;
    }
    if (settings.minInfo.height > 0) {
        info.minTrackSize.y = settings.minInfo.height;
    }
    if (settings.maxInfo.width > 0) {
        info.maxTrackSize.x = settings.maxInfo.width;
    }
    if (settings.maxInfo.height > 0) {
        info.maxTrackSize.y = settings.maxInfo.height;
    }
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
    event.ptMouse = input_->MousePosition();
    event.chKey = key;
    event.wKeyState = KeyState();
    event.wParam = wParam;
    event.lParam = lParam;
    control->Event(event);
}

bool CWindowUIManager::RunMessageFilters(std::vector<IMessageFilterUI*> filters, ui::MessageId uMsg,
                                         ui::WParam wParam, ui::LParam lParam,
                                         ui::MessageResult& result) {
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        const ui::MessageResult answer = filter->FilterMessage(uMsg, wParam, lParam, handled);
        if (handled) {
            result = answer;
            return true;
        }
    }
    return false;
}

bool CWindowUIManager::HandleWindowMessage(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam,
                                           ui::MessageResult& result) {
    if (hWndPaint_ == ui::WindowHandle::None) {
        return false;
    }
    CUiInspection::NoteWindowMessage(*this, uMsg, wParam);
    if (IWindowObserver* observer = GetWindowObserver()) {
        observer->WindowMessage(*this, uMsg, wParam);
    }
    if (IsMouseMessage(uMsg)) {
        input_->RememberMousePosition(ui::PointFromLParam(lParam));
    }
    if (RunMessageFilters(messageFilters_, uMsg, wParam, lParam, result)) {
        return true;
    }
    return HandleFrameMessage(uMsg, wParam, lParam, result);
}

bool CWindowUIManager::HandleFrameMessage(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam,
                                          ui::MessageResult& result) {
    switch (uMsg) {
        case WM_APP_DEFERRED_WORK:
            DeliverQueuedNotifications();
            deferredDeletion_->DeleteAll();
            result = 0;
            return true;
        case ui::kMsgGetMinMaxInfo:
            if (auto* info = reinterpret_cast<ui::MinMaxInfo*>(lParam)) {
                ApplySizeLimits(settings_, *info);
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
            SendEvent(input_->Focus(), UIEVENT_WINDOWSIZE);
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
        case ui::kMsgMouseActivate:
            if (IsNoActivate()) {
                result = ui::kMouseNoActivate;
                return true;
            }
            return false;
        default:
            return RouteInput(uMsg, wParam, lParam, result);
    }
}

bool CWindowUIManager::RouteInput(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam,
                                  ui::MessageResult& result) {
    switch (uMsg) {
        case ui::kMsgMouseMove:
            return RouteMouseMove(lParam, wParam, result);
        case ui::kMsgMouseHover:
            return RouteMouseHover(wParam, lParam);
        case ui::kMsgMouseLeave:
            return RouteMouseLeave();
        case ui::kMsgLButtonDown:
        case ui::kMsgLButtonDoubleClick:
        case ui::kMsgRButtonDown:
            ShowFocusCues(false);
            return RouteButton(uMsg, wParam, lParam);
        case ui::kMsgLButtonUp:
        case ui::kMsgContextMenu:
            return RouteButton(uMsg, wParam, lParam);
        case ui::kMsgMouseWheel:
            return RouteMouseWheel(wParam, lParam);
        case ui::kMsgSetCursor:
            return RouteSetCursor(wParam, lParam, result);
        case ui::kMsgKeyDown:
        case ui::kMsgChar:
        case ui::kMsgKeyUp:
            return RouteKey(uMsg, wParam, lParam);
        case ui::kMsgClose:
            RouteClose();
            return false;
        default:
            return ReflectToChild(uMsg, wParam, lParam, result);
    }
}

bool CWindowUIManager::ReflectToChild(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam,
                                      ui::MessageResult& result) {
    ui::WindowHandle child = ui::WindowHandle::None;
    switch (uMsg) {
        case ui::kMsgCommand:
        case ui::kMsgCtlColorEdit:
        case ui::kMsgCtlColorStatic:
            if (lParam == 0) {
                return false;
            }
            child = static_cast<ui::WindowHandle>(lParam);
            break;
        case ui::kMsgNotify: {
            // The sending child is named inside the record, not by lParam.
            const auto* header = reinterpret_cast<const ui::NotifyHeader*>(lParam);
            if (header == nullptr) {
                return false;
            }
            child = header->from;
            break;
        }
        default:
            return false;
    }
    if (!ui::IsWindow(child)) {
        return false;
    }
    result = ui::SendMessage(child, uMsg + ui::kMsgReflectBase, wParam, lParam);
    return true;
}

void CWindowUIManager::RouteClose() {
    SendEvent(input_->TakeHover(), UIEVENT_MOUSELEAVE);
    SendEvent(input_->TakePressed(), UIEVENT_BUTTONUP);
    SetFocus(nullptr, false);
    if (ui::GetActiveWindow() == hWndPaint_) {
        const bool child = (ui::GetWindowStyle(hWndPaint_) & ui::kStyleChild) != 0;
        const ui::WindowHandle next =
            child ? ui::GetParentWindow(hWndPaint_) : ui::GetOwnerWindow(hWndPaint_);
        if (next != ui::WindowHandle::None) {
            ui::SetFocus(next);
        }
    }
    input_->DestroyTooltip();
}

bool CWindowUIManager::PaintWindow() {
    ui::PaintStruct paint;
    ui::DeviceContext* dc = ui::BeginPaint(hWndPaint_, paint);
    if (dc == nullptr) {
        return false;
    }
    Paint(*dc, ui::GetClientRect(hWndPaint_), paint.paintRect);
    ui::EndPaint(hWndPaint_, paint);
    painted_ = true;
    CUiInspection::Refresh();
    if (IWindowObserver* observer = GetWindowObserver()) {
        observer->Painted(*this);
    }
    return true;
}

}  // namespace SkinUI
