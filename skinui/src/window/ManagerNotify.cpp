// Synchronous and queued notifications and the deferred work that delivers
// the queue.
#include <algorithm>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/WindowUIManager.h"
#include "window/InputRouter.h"
#include "window/NotifyQueue.h"

namespace SkinUI {

namespace ui = platform::ui;

void CWindowUIManager::SendNotify(CControlUI* sender, std::wstring_view type, std::uintptr_t wParam,
                                  std::intptr_t lParam, bool async, bool enableRepeat) {
    TNotifyMsg msg;
    msg.sType = type;
    msg.pSender = sender;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async, enableRepeat);
}

void CWindowUIManager::SendNotify(TNotifyMsg& msg, bool async, bool enableRepeat) {
    msg.dwTimestamp = ui::GetTickCount();
    if (async) {
        msg.ptMouse = router_->State().SharedMousePosition();
        PostDeferredWork(queue_->Push(msg, enableRepeat));
        return;
    }
    msg.ptMouse = router_->State().MousePosition();
    DeliverNotify(msg);
}

void CWindowUIManager::DeliverNotify(TNotifyMsg& msg) {
    if (msg.pSender != nullptr) {
        // A control of a virtual window has its notifications routed there
        // first. Read here, on this thread: a queued record's sender is known
        // alive only once it is delivered.
        if (msg.sVirtualWnd.empty()) {
            msg.sVirtualWnd = msg.pSender->GetVirtualWnd();
        }
        msg.pSender->NotifyListeners(msg);
    }
    // A receiver may unregister itself, or others, while it is told.
    const std::vector<INotifyUI*> receivers = notifiers_;
    for (INotifyUI* receiver : receivers) {
        if (std::find(notifiers_.begin(), notifiers_.end(), receiver) != notifiers_.end()) {
            receiver->OnNotify(msg);
        }
    }
}

void CWindowUIManager::PostDeferredWork(bool needed) {
    if (!needed) {
        return;
    }
    // Without the message the queue would wait for ever: a failed post lets
    // the next request try again.
    if (hWndPaint_ == ui::WindowHandle::None ||
        !ui::PostMessage(hWndPaint_, WM_APP_DEFERRED_WORK, 0, 0)) {
        queue_->ClearPosted();
    }
}

void CWindowUIManager::DeliverQueuedNotifications() {
    queue_->BeginDrain();
    while (auto msg = queue_->PopFront()) {
        DeliverNotify(*msg);
    }
}

}  // namespace SkinUI
