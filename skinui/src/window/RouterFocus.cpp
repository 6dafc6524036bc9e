// The router's focus: set and kill with their notifications, Tab and
// Shift+Tab, the focus cues, and focus held back until a paint.
#include "draw/FocusRing.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/WindowSettings.h"
#include "window/FocusNavigation.h"
#include "window/InputRouter.h"
#include "window/InputSink.h"

namespace SkinUI {

namespace ui = platform::ui;

void InputRouter::SetFocus(CControlUI* control, bool focusWindow) {
    if (focusWindow && window_ != ui::WindowHandle::None && ui::GetFocus() != window_ &&
        control != state_.Focus() && !settings_.noActivate) {
        ui::SetFocus(window_);
    }
    if (control == state_.Focus()) {
        return;
    }
    // The old ring is invalidated while the old control still holds focus, so its rectangle is
    // known. Focus is cleared before the kill event, whose wParam carries the new control.
    if (CControlUI* old = state_.Focus()) {
        InvalidateFocusRing();
        state_.SetFocus(nullptr);
        SendEvent(old, UIEVENT_KILLFOCUS, reinterpret_cast<ui::WParam>(control));
        sink_.Notify(old, L"killfocus");
    }
    // A control that belongs to another manager, is hidden or is disabled leaves focus empty.
    if (control != nullptr && control->GetManager() == owner_ && control->IsVisible() &&
        control->IsEnabled()) {
        state_.SetFocus(control);
        InvalidateFocusRing();
        SendEvent(control, UIEVENT_SETFOCUS);
        sink_.Notify(control, L"setfocus");
    }
}

bool InputRouter::SetNextTabControl(bool forward) {
    // When there is no next tab stop, the method returns false and focus is unchanged.
    CControlUI* next = NextTabStop(root_, state_.Focus(), forward);
    if (next == nullptr) {
        return false;
    }
    SetFocus(next, true);
    return true;
}

void InputRouter::ShowFocusCues(bool show) {
    // The focus ring is repainted only when the cue setting actually changes.
    if (state_.SetFocusCues(show)) {
        InvalidateFocusRing();
    }
}

void InputRouter::InvalidateFocusRing() {
    if (const CControlUI* focus = state_.Focus()) {
        sink_.Invalidate(FocusRingRect(focus->GetPos()));
    }
}

// Focus is cleared now and the control is remembered. RestoreFocusAfterPaint gives it back once,
// without taking window focus.
void InputRouter::FocusAfterPaint(CControlUI* control) {
    SetFocus(nullptr, false);
    state_.SetFocusAfterPaint(control);
}

void InputRouter::RestoreFocusAfterPaint() {
    if (CControlUI* control = state_.TakeFocusAfterPaint()) {
        SetFocus(control, false);
    }
}

}  // namespace SkinUI
