// Timers of controls on the manager's window.
#include "platform/ui/MessageLoop.h"
#include "skinui/WindowUIManager.h"
#include "window/TimerTable.h"

namespace SkinUI {

namespace ui = platform::ui;

// Timers are looked up by control, key and the current paint window. A running timer is not
// restarted, and the call returns false. A killed one is revived under its old native id with the
// new `elapse`.
bool CWindowUIManager::SetTimer(CControlUI* control, unsigned key, unsigned elapse) {
    if (control == nullptr || hWndPaint_ == ui::WindowHandle::None) {
        return false;
    }
    if (TTimerInfo* timer = timers_->Find(control, key, hWndPaint_)) {
        if (!timer->bKilled) {
            return false;
        }
        if (ui::SetTimer(hWndPaint_, timer->uWinTimer, elapse) == 0) {
            return false;
        }
        timer->bKilled = false;
        return true;
    }
    const std::uintptr_t id = timers_->NextNativeId();
    // A native id of 0 fails. The entry is recorded only after the native timer starts.
    if (id == 0 || ui::SetTimer(hWndPaint_, id, elapse) == 0) {
        return false;
    }
    timers_->Add(TTimerInfo{control, key, hWndPaint_, id, false});
    return true;
}

// The entry is kept and marked killed, so a later SetTimer reuses its native id. It returns true
// even when the timer was already killed.
bool CWindowUIManager::KillTimer(CControlUI* control, unsigned key) {
    TTimerInfo* timer = timers_->Find(control, key, hWndPaint_);
    if (timer == nullptr) {
        return false;
    }
    if (!timer->bKilled) {
        ui::KillTimer(timer->hWnd, timer->uWinTimer);
        timer->bKilled = true;
    }
    return true;
}

void CWindowUIManager::KillTimer(CControlUI* control) {
    if (control == nullptr) {
        return;
    }
    // Each removed entry still running is killed on the window stored with it, not the current
    // paint window.
    for (const TTimerInfo& timer : timers_->Remove(control)) {
        if (!timer.bKilled) {
            ui::KillTimer(timer.hWnd, timer.uWinTimer);
        }
    }
}

void CWindowUIManager::RemoveAllTimers() {
    // Entries removed here are killed on the window they were set on. AttachWindow relies on this
    // to stop the old window's timers before switching.
    for (const TTimerInfo& timer : timers_->Remove(nullptr)) {
        if (!timer.bKilled) {
            ui::KillTimer(timer.hWnd, timer.uWinTimer);
        }
    }
}

}  // namespace SkinUI
