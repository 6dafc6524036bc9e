// The manager's window half: the native window, the live managers, filters,
// and forgetting controls that go away.
#include <algorithm>

#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/UiInspection.h"
#include "skinui/WindowObserver.h"
#include "skinui/WindowUIManager.h"
#include "window/ControlNameTable.h"
#include "window/DeferredDeletion.h"
#include "window/InputRouter.h"
#include "window/LiveManagers.h"
#include "window/NotifyQueue.h"
#include "window/TimerTable.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

// A function-local static, built on first use and shared by every manager. Registration does not
// check for duplicates; unregistering erases every copy.
std::vector<CWindowUIManager*>& Live() {
    static std::vector<CWindowUIManager*> managers;
    return managers;
}

// Rejects null and duplicates; returns true only when the item was appended.
template <class T>
bool AddOnce(std::vector<T*>& list, T* item) {
    if (item == nullptr || std::find(list.begin(), list.end(), item) != list.end()) {
        return false;
    }
    list.push_back(item);
    return true;
}

// Removes the first match and returns false when the item is absent.
template <class T>
bool RemoveFrom(std::vector<T*>& list, T* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

}  // namespace

void RegisterLiveManager(CWindowUIManager* manager) {
    Live().push_back(manager);
}

void UnregisterLiveManager(CWindowUIManager* manager) {
    std::erase(Live(), manager);
}

// Returns a copy, so callers can keep iterating while managers register or unregister.
std::vector<CWindowUIManager*> CWindowUIManager::GetLiveManagers() {
    return Live();
}

void CWindowUIManager::AttachWindow(ui::WindowHandle window) {
    // Old timers are killed before `hWndPaint_` changes. `painted_` is reset so the next paint
    // counts as this window's first.
    RemoveAllTimers();
    hWndPaint_ = window;
    router_->AttachWindow(window);
    painted_ = false;
    CUiInspection::WindowOpened(*this);
    if (IWindowObserver* observer = GetWindowObserver()) {
        observer->WindowOpened(*this);
    }
}

// Layout is marked needed and the whole client area is invalidated without erasing. Changes made
// while painting are not reported to inspection.
void CWindowUIManager::NeedUpdate() {
    layoutNeeded_ = true;
    if (hWndPaint_ != ui::WindowHandle::None) {
        ui::InvalidateRect(hWndPaint_, nullptr, false);
        if (!painting_) {
            CUiInspection::NoteChange(*this);
        }
    }
}

void CWindowUIManager::Invalidate(const ui::Rect& rect) {
    // Empty rectangles are ignored.
    if (hWndPaint_ != ui::WindowHandle::None && !rect.isEmpty()) {
        ui::InvalidateRect(hWndPaint_, &rect, false);
        // A state change reaches the inspection file now, not at the next paint.
        if (!painting_) {
            CUiInspection::NoteChange(*this);
        }
    }
}

bool CWindowUIManager::AddPreMessageFilter(IMessageFilterUI* filter) {
    return AddOnce(preMessageFilters_, filter);
}
bool CWindowUIManager::RemovePreMessageFilter(IMessageFilterUI* filter) {
    return RemoveFrom(preMessageFilters_, filter);
}
bool CWindowUIManager::AddMessageFilter(IMessageFilterUI* filter) {
    return AddOnce(messageFilters_, filter);
}
bool CWindowUIManager::RemoveMessageFilter(IMessageFilterUI* filter) {
    return RemoveFrom(messageFilters_, filter);
}
bool CWindowUIManager::AddTranslateAccelerator(ITranslateAccelerator* translator) {
    return AddOnce(translators_, translator);
}
bool CWindowUIManager::RemoveTranslateAccelerator(ITranslateAccelerator* translator) {
    return RemoveFrom(translators_, translator);
}

void CWindowUIManager::AddDelayedCleanup(std::unique_ptr<CControlUI> control) {
    // The deferred-work message is posted only when Add accepts the control and no post is already
    // pending.
    if (deferredDeletion_->Add(std::move(control))) {
        PostDeferredWork(queue_->RequestPost());
    }
}

// The observer is told while the control is intact. Router state, timers, names and queued
// notifications then drop it, so none refers to it afterwards.
void CWindowUIManager::ReapObjects(CControlUI* control) {
    if (control == nullptr) {
        return;
    }
    if (IWindowObserver* observer = GetWindowObserver()) {
        observer->ControlDeleted(*this, *control);
    }
    router_->Forget(control);
    KillTimer(control);
    names_->Forget(control);
    queue_->ForgetSender(control);
}

std::uintptr_t CWindowUIManager::GetNativeTimerIdForTesting(CControlUI* control,
                                                            unsigned key) const {
    const TTimerInfo* timer = timers_->Find(control, key, hWndPaint_);
    // Gives 0 when the control has no timer with `key` on the current window.
    return timer != nullptr ? timer->uWinTimer : 0;
}

}  // namespace SkinUI
