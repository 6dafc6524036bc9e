// The router's pointer half: hover with its tooltip, leaving, pressing and
// letting go with capture, the wheel and the cursor, each routed to the
// owner's control under the pointer.
#include <cstdint>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/WindowSettings.h"
#include "window/InputRouter.h"
#include "window/InputSink.h"

namespace SkinUI {

namespace ui = platform::ui;

// Gives the window keyboard focus unless the settings forbid activation, then returns the control
// of this window's own manager under the point, or null.
CControlUI* InputRouter::FocusWindowAndFindControl(ui::Point point) {
    if (!settings_.noActivate) {
        ui::SetFocus(window_);
    }
    return OwnControlAt(point);
}

void InputRouter::CaptureMouse() {
    // The captured flag mirrors the sink, so ReleaseCapture and RouteSetCursor know whether
    // capture is held.
    sink_.CaptureMouse();
    state_.SetCaptured(true);
}

void InputRouter::ReleaseCapture() {
    // Only a held capture is released, but the flag is cleared in every case.
    if (state_.IsCaptured()) {
        sink_.ReleaseMouse();
    }
    state_.SetCaptured(false);
}

bool InputRouter::RouteMouseMove(ui::LParam lParam) {
    // Hover and leave tracking is armed once. RouteMouseHover and RouteMouseLeave clear the flag,
    // so the next move arms it again.
    if (!state_.IsTracking()) {
        ui::TrackMouseEvent(window_, ui::kTrackHover | ui::kTrackLeave, state_.HoverTime());
        state_.SetTracking(true);
    }
    const ui::Point point = ui::PointFromLParam(lParam);
    state_.RememberMousePosition(point);
    CControlUI* under = ControlAt(point);
    // A control managed by another manager makes the whole move a no-op here: no hover change and
    // no event.
    if (under != nullptr && under->GetManager() != owner_) {
        return false;
    }
    // While the mouse is captured, hover stays on its control even when the pointer leaves it.
    if (!state_.IsCaptured() && under != state_.Hover()) {
        MoveHover(point);
        // The leave and enter handlers may have deleted the control under the pointer.
        under = OwnControlAt(point);
    }
    // A pressed control receives every move, as for a drag. Otherwise the move is sent only when
    // the control is still the topmost one at the point after the hover change.
    if (CControlUI* pressed = state_.Pressed()) {
        SendEvent(pressed, UIEVENT_MOUSEMOVE);
    } else if (under != nullptr && under == ControlAt(point)) {
        SendEvent(under, UIEVENT_MOUSEMOVE);
    }
    return false;
}

void InputRouter::MoveHover(ui::Point point) {
    // Controls waiting for a leave get theirs first, then the old hover control.
    for (CControlUI* control : state_.MouseLeaveNeeded()) {
        SendEvent(control, UIEVENT_MOUSELEAVE);
    }
    if (CControlUI* old = state_.TakeHover()) {
        // The tooltip is hidden before the old hover control hears its leave.
        sink_.HideTooltip();
        SendEvent(old, UIEVENT_MOUSELEAVE);
    }
    // The leave handlers may have deleted the control under the pointer.
    if (CControlUI* under = OwnControlAt(point)) {
        state_.SetHover(under);
        SendEvent(under, UIEVENT_MOUSEENTER);
    }
}

bool InputRouter::RouteMouseHover(ui::WParam wParam, ui::LParam lParam) {
    // The hover notice arrives only once per tracking. Clearing the flag lets the next move
    // request tracking again.
    state_.SetTracking(false);
    CControlUI* control = state_.Hover();
    if (control == nullptr) {
        return false;
    }
    SendEvent(control, UIEVENT_MOUSEHOVER, wParam, lParam);
    // The hover handler may have moved the hover elsewhere.
    if (state_.Hover() == control && !control->GetToolTip().empty()) {
        sink_.ShowTooltip(state_.MousePosition(), control->GetToolTip(),
                          control->GetToolTipWidth());
    }
    return false;
}

bool InputRouter::RouteMouseLeave() {
    sink_.HideTooltip();
    if (state_.IsTracking()) {
        // A synthetic move brings hover up to date. It uses the real cursor point only when this
        // window is active and the cursor lies inside its client area over this same window;
        // otherwise it uses (-1, -1), outside the client area.
        ui::Point point{-1, -1};
        if (ui::GetActiveWindow() == window_) {
            const ui::Point cursor = ui::ScreenToClient(window_, ui::GetCursorPos());
            if (ui::GetClientRect(window_).contains(cursor) &&
                ui::WindowFromPoint(ui::GetCursorPos()) == window_) {
                point = cursor;
            }
        }
        ui::SendMessage(window_, ui::kMsgMouseMove, 0, ui::LParamFromPoint(point));
    }
    // Tracking is cleared only after the synthetic move, so that move finds tracking still on and
    // does not arm it again for a pointer that has left.
    state_.SetTracking(false);
    return false;
}

// Turns the raw button messages into the press and release steps below. It always returns false.
bool InputRouter::RouteButton(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam) {
    const ui::Point point = ui::PointFromLParam(lParam);
    switch (uMsg) {
        case ui::kMsgLButtonDown:
            PressLeft(point, wParam, lParam);
            break;
        case ui::kMsgLButtonDoubleClick:
            PressTwice(point, wParam, lParam);
            break;
        case ui::kMsgLButtonUp:
            // A pressed control deleted before the release leaves its capture
            // behind: without this the hover would stay frozen.
            ReleaseCapture();
            ReleasePressed(UIEVENT_BUTTONUP, wParam, lParam);
            break;
        case ui::kMsgRButtonDown:
            PressRight(point, wParam, lParam);
            break;
        case ui::kMsgContextMenu:
            ReleasePressed(UIEVENT_CONTEXTMENU, wParam, lParam);
            break;
        default:
            break;
    }
    return false;
}

// Pressed is recorded before focus moves, so focus handlers can see it. Capture and the
// button-down event follow only if the press survived those handlers.
void InputRouter::PressLeft(ui::Point point, ui::WParam wParam, ui::LParam lParam) {
    CControlUI* control = FocusWindowAndFindControl(point);
    if (control == nullptr) {
        return;
    }
    state_.SetPressed(control);
    SetFocus(control, false);
    // The focus handlers may have pressed, or deleted, another control.
    if (state_.Pressed() != control) {
        return;
    }
    CaptureMouse();
    SendEvent(control, UIEVENT_BUTTONDOWN, wParam, lParam);
}

// A double click sets no focus and, unlike PressLeft, takes capture before recording the press.
void InputRouter::PressTwice(ui::Point point, ui::WParam wParam, ui::LParam lParam) {
    CControlUI* control = FocusWindowAndFindControl(point);
    if (control == nullptr) {
        return;
    }
    CaptureMouse();
    state_.SetPressed(control);
    SendEvent(control, UIEVENT_DBLCLICK, wParam, lParam);
}

// A right press focuses the control but neither activates the window nor takes capture.
void InputRouter::PressRight(ui::Point point, ui::WParam wParam, ui::LParam lParam) {
    CControlUI* control = OwnControlAt(point);
    if (control == nullptr) {
        return;
    }
    SetFocus(control, false);
    state_.SetPressed(control);
    SendEvent(control, UIEVENT_RBUTTONDOWN, wParam, lParam);
}

// Without a pressed control this does nothing. With one, it also releases capture for the
// context-menu case.
void InputRouter::ReleasePressed(int type, ui::WParam wParam, ui::LParam lParam) {
    if (state_.Pressed() == nullptr) {
        return;
    }
    ReleaseCapture();
    // Forgotten before the event: its handler may press or delete controls.
    CControlUI* control = state_.TakePressed();
    SendEvent(control, type, wParam, lParam);
}

bool InputRouter::RouteMouseWheel(ui::WParam wParam, ui::LParam lParam) {
    // Wheel positions arrive in screen coordinates and are converted to client ones.
    const ui::Point point = ui::ScreenToClient(window_, ui::PointFromLParam(lParam));
    state_.RememberMousePosition(point);
    // The signed high word is the delta: -120 sends 1, +120 sends 0.
    const auto delta = static_cast<std::int16_t>(ui::HighWord(wParam));
    if (CControlUI* control = OwnControlAt(point)) {
        SendEvent(control, UIEVENT_SCROLLWHEEL, delta < 0 ? 1 : 0, lParam);
    }
    // Scrolling may have moved controls under the pointer.
    ui::SendMessage(window_, ui::kMsgMouseMove, 0, ui::LParamFromPoint(state_.MousePosition()));
    return false;
}

bool InputRouter::RouteSetCursor(ui::LParam lParam, ui::MessageResult& result) {
    // Only the client hit area is handled here; anything else takes default cursor handling.
    if (ui::LowWord(static_cast<std::uintptr_t>(lParam)) != ui::kHitClient) {
        return false;
    }
    if (state_.IsCaptured()) {
        // While captured, the cursor is left as it is and the message is consumed.
        result = 1;
        return true;
    }
    const ui::Point point = ui::ScreenToClient(window_, ui::GetCursorPos());
    CControlUI* control = OwnControlAt(point);
    // Only controls flagged UIFLAG_SETCURSOR set the cursor; others fall back to default handling.
    if (control == nullptr || (control->GetControlFlags() & UIFLAG_SETCURSOR) == 0) {
        return false;
    }
    SendEvent(control, UIEVENT_SETCURSOR);
    result = 1;
    return true;
}

}  // namespace SkinUI
