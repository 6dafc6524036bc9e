// The manager's routing of window messages: the message filters first, then
// the window-wide messages (deferred work, size limits, painting, timers,
// activation), the input through the router, and reflection to child windows.
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/UiInspection.h"
#include "skinui/WindowObserver.h"
#include "skinui/WindowUIManager.h"
#include "window/DeferredDeletion.h"
#include "window/InputRouter.h"
#include "window/TimerTable.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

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

void CWindowUIManager::SendEvent(CControlUI* control, int type, ui::WParam wParam,
                                 ui::LParam lParam, char16_t key) {
    // Forwards to the router, which stamps the event with the remembered pointer, the key state
    // and the time.
    router_->SendEvent(control, type, wParam, lParam, key);
}

bool CWindowUIManager::RunMessageFilters(std::vector<IMessageFilterUI*> filters, ui::MessageId uMsg,
                                         ui::WParam wParam, ui::LParam lParam,
                                         ui::MessageResult& result) {
    // `filters` is a copy, so a filter that adds or removes filters while running does not disturb
    // this loop; the first filter that sets `handled` wins with its answer, and the filters after
    // it never see the message.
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
    // Before a paint window is attached, nothing is handled, not even inspection or observers.
    if (hWndPaint_ == ui::WindowHandle::None) {
        return false;
    }
    CUiInspection::NoteWindowMessage(*this, uMsg, wParam);
    if (IWindowObserver* observer = GetWindowObserver()) {
        observer->WindowMessage(*this, uMsg, wParam);
    }
    // The pointer is noted before the filters run, so it stays current even when a filter claims
    // the message.
    router_->NoteMouseMessage(uMsg, lParam);
    if (RunMessageFilters(messageFilters_, uMsg, wParam, lParam, result)) {
        return true;
    }
    return HandleFrameMessage(uMsg, wParam, lParam, result);
}

bool CWindowUIManager::HandleFrameMessage(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam,
                                          ui::MessageResult& result) {
    switch (uMsg) {
        case WM_APP_DEFERRED_WORK:
            // Notifications are delivered before the waiting controls are deleted, so those
            // controls still exist while receivers handle them.
            DeliverQueuedNotifications();
            deferredDeletion_->DeleteAll();
            result = 0;
            return true;
        case WM_APP_INSPECTION_REFRESH:
            CUiInspection::RefreshNotedChanges(*this);
            result = 0;
            return true;
        case ui::kMsgGetMinMaxInfo:
            // The size limits are written into the record and the message is left unclaimed, so
            // default processing goes on with the adjusted record.
            if (auto* info = reinterpret_cast<ui::MinMaxInfo*>(lParam)) {
                ApplySizeLimits(settings_, *info);
            }
            return false;
        case ui::kMsgEraseBackground:
            // Erasing is answered as done without drawing anything; all drawing happens when the
            // window paints.
            result = 1;
            return true;
        case ui::kMsgPaint:
            PaintWindow();
            result = 0;
            return true;
        case ui::kMsgSize:
            // The focused control learns of the resize first; the message stays unclaimed so
            // default handling continues.
            SendEvent(GetFocus(), UIEVENT_WINDOWSIZE);
            if (root_) {
                root_->NeedUpdate();
            }
            NeedUpdate();
            return false;
        case ui::kMsgTimer: {
            // Only a timer that the table holds as running for this window is claimed; any other
            // timer message falls through. The control gets its own local id as wParam, not the
            // native timer id.
            const TTimerInfo* timer = timers_->FindRunning(hWndPaint_, wParam);
            if (timer == nullptr) {
                return false;
            }
            SendEvent(timer->pSender, UIEVENT_TIMER, timer->nLocalID, lParam);
            result = 0;
            return true;
        }
        case ui::kMsgMouseActivate:
            // A window that never activates answers that a click must not activate it; otherwise
            // the default answer stands.
            if (IsNoActivate()) {
                result = ui::kMouseNoActivate;
                return true;
            }
            return false;
        default:
            // Any other message goes to the router first; only a message the router does not claim
            // is offered to child windows.
            return router_->Route(uMsg, wParam, lParam, result) ||
                   ReflectToChild(uMsg, wParam, lParam, result);
    }
}

bool CWindowUIManager::ReflectToChild(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam,
                                      ui::MessageResult& result) {
    ui::WindowHandle child = ui::WindowHandle::None;
    switch (uMsg) {
        case ui::kMsgCommand:
        case ui::kMsgCtlColorEdit:
        case ui::kMsgCtlColorStatic:
            // A zero lParam names no child window, so nothing is reflected.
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
    // A handle that no longer names a window gets nothing sent to it.
    if (!ui::IsWindow(child)) {
        return false;
    }
    // The id is shifted by kMsgReflectBase so the child can tell a reflected message from its own,
    // and the child's answer becomes this message's result.
    result = ui::SendMessage(child, uMsg + ui::kMsgReflectBase, wParam, lParam);
    return true;
}

bool CWindowUIManager::PaintWindow() {
    ui::PaintStruct paint;
    ui::DeviceContext* dc = ui::BeginPaint(hWndPaint_, paint);
    // When painting cannot begin, nothing is drawn and painted_ stays as it was.
    if (dc == nullptr) {
        return false;
    }
    // The whole client area is passed along with the dirty rectangle that painting reported.
    Paint(*dc, ui::GetClientRect(hWndPaint_), paint.paintRect);
    ui::EndPaint(hWndPaint_, paint);
    // painted_ is set only after Paint returns and before the observer is told.
    painted_ = true;
    CUiInspection::Refresh();
    if (IWindowObserver* observer = GetWindowObserver()) {
        observer->Painted(*this);
    }
    return true;
}

}  // namespace SkinUI
