// The manager's mouse half: hover with its tooltip, leaving, pressing and
// letting go with capture, the wheel and the cursor, each routed to the
// control of this manager under the pointer.
#include <cstdint>
#include <vector>

#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/WindowUIManager.h"
#include "window/InputState.h"

namespace SkinUI {

namespace ui = platform::ui;

// Returns the control under `point` only when it reports this manager as its own. Empty space and
// a control of another manager both give null.
CControlUI* CWindowUIManager::OwnControlAt(ui::Point point) const {
    CControlUI* control = FindControl(point);
    return control != nullptr && control->GetManager() == this ? control : nullptr;
}

// The paint window takes keyboard focus unless the manager is set not to activate. This happens
// even when no control of this manager lies under the point.
CControlUI* CWindowUIManager::FocusWindowAndFindControl(ui::Point point) {
    if (!IsNoActivate()) {
        ui::SetFocus(hWndPaint_);
    }
    return OwnControlAt(point);
}

// Native capture and the input state's captured flag are set together. ReleasePressed calls
// ReleaseCapture before it takes the pressed control.
void CWindowUIManager::CaptureMouse() {
    ui::SetCapture(hWndPaint_);
    input_->SetCaptured(true);
}

// The position is remembered before the other-manager check, so later wheel and leave handling use
// it even when this manager sends nothing.
bool CWindowUIManager::RouteMouseMove(ui::LParam lParam, ui::WParam, ui::MessageResult&) {
    // Hover and leave tracking is armed once, then stays armed until a hover or leave message
    // clears the flag, so it is not re-requested on every move.
    if (!input_->IsTracking()) {
        ui::TrackMouseEvent(hWndPaint_, ui::kTrackHover | ui::kTrackLeave, input_->HoverTime());
        input_->SetTracking(true);
    }
    const ui::Point point = ui::PointFromLParam(lParam);
    input_->RememberMousePosition(point);
    CControlUI* under = FindControl(point);
    // Another manager's control lies under the pointer. This manager sends no leave, enter or move
    // events.
    if (under != nullptr && under->GetManager() != this) {
        return false;
    }
    // While captured the hover stays put, so a pressed drag sends no enter or leave to controls it
    // crosses. Controls the input state lists as needing a leave event get theirs first. The old
    // hover then loses its tooltip before its own leave event.
    if (!input_->IsCaptured() && under != input_->Hover()) {
        for (CControlUI* control : input_->MouseLeaveNeeded()) {
            SendEvent(control, UIEVENT_MOUSELEAVE);
        }
        if (CControlUI* old = input_->TakeHover()) {
            input_->HideTooltip();
            SendEvent(old, UIEVENT_MOUSELEAVE);
        }
        // The leave handlers may have deleted the control under the pointer.
        under = FindControl(point);
        if (under != nullptr && under->GetManager() == this) {
            input_->SetHover(under);
            SendEvent(under, UIEVENT_MOUSEENTER);
        }
    }
    // A pressed control gets every move, even outside its bounds, so drags follow the pointer.
    // Otherwise the move goes to `under` only if it is still what lies at the point after the
    // enter and leave handlers ran.
    if (CControlUI* pressed = input_->Pressed()) {
        SendEvent(pressed, UIEVENT_MOUSEMOVE);
    } else if (under != nullptr && under == FindControl(point)) {
        SendEvent(under, UIEVENT_MOUSEMOVE);
    }
    return false;
}

// The tracking flag is cleared so the next move re-arms tracking. The tooltip uses the last
// remembered client position, converted to screen coordinates.
bool CWindowUIManager::RouteMouseHover(ui::WParam wParam, ui::LParam lParam) {
    input_->SetTracking(false);
    CControlUI* control = input_->Hover();
    if (control == nullptr) {
        return false;
    }
    SendEvent(control, UIEVENT_MOUSEHOVER, wParam, lParam);
    // The hover handler may have moved the hover elsewhere.
    if (input_->Hover() == control && !control->GetToolTip().empty()) {
        input_->ShowTooltip(hWndPaint_, ui::ClientToScreen(hWndPaint_, input_->MousePosition()),
                            control->GetToolTip(), control->GetToolTipWidth(),
                            GetDefaultFontInfo().hFont);
    }
    return false;
}

// An armed leave is turned into a synthetic move, so hover cleanup runs through RouteMouseMove.
// Its point stays (-1, -1), outside the client area, unless this window is active, the cursor is
// inside its client rect, and no other window covers it. The flag is cleared only after the send,
// so that move does not re-arm tracking.
bool CWindowUIManager::RouteMouseLeave() {
    input_->HideTooltip();
    if (input_->IsTracking()) {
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
    input_->SetTracking(false);
    return false;
}

bool CWindowUIManager::RouteButton(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam) {
    const ui::Point point = ui::PointFromLParam(lParam);
    switch (uMsg) {
        case ui::kMsgLButtonDown: {
            CControlUI* control = FocusWindowAndFindControl(point);
            if (control == nullptr) {
                return false;
            }
            input_->SetPressed(control);
            control->SetFocus();
            // The focus change's handlers may have pressed another control. The press is then
            // dropped, with no capture and no button-down event.
            if (input_->Pressed() != control) {
                return false;
            }
            CaptureMouse();
            SendEvent(control, UIEVENT_BUTTONDOWN, wParam, lParam);
            return false;
        }
        // A double-click captures and presses without moving control focus.
        case ui::kMsgLButtonDoubleClick: {
            CControlUI* control = FocusWindowAndFindControl(point);
            if (control == nullptr) {
                return false;
            }
            CaptureMouse();
            input_->SetPressed(control);
            SendEvent(control, UIEVENT_DBLCLICK, wParam, lParam);
            return false;
        }
        case ui::kMsgLButtonUp:
            ReleasePressed(UIEVENT_BUTTONUP, wParam, lParam);
            return false;
        // A right press focuses and presses but does not capture. It ends through ReleasePressed
        // with the context-menu event.
        case ui::kMsgRButtonDown: {
            CControlUI* control = OwnControlAt(point);
            if (control == nullptr) {
                return false;
            }
            control->SetFocus();
            input_->SetPressed(control);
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

// With nothing pressed, capture is left as it is.
void CWindowUIManager::ReleasePressed(int type, ui::WParam wParam, ui::LParam lParam) {
    if (input_->Pressed() == nullptr) {
        return;
    }
    ReleaseCapture();
    // Forgotten before the event: its handler may press or delete controls.
    CControlUI* control = input_->TakePressed();
    SendEvent(control, type, wParam, lParam);
}

// The wheel message carries screen coordinates, which are converted to client ones. The signed
// high word becomes wParam: a delta of -120 gives 1, and +120 gives 0.
bool CWindowUIManager::RouteMouseWheel(ui::WParam wParam, ui::LParam lParam) {
    const ui::Point point = ui::ScreenToClient(hWndPaint_, ui::PointFromLParam(lParam));
    input_->RememberMousePosition(point);
    const auto delta = static_cast<std::int16_t>(ui::HighWord(wParam));
    if (CControlUI* control = OwnControlAt(point)) {
        SendEvent(control, UIEVENT_SCROLLWHEEL, delta < 0 ? 1 : 0, lParam);
    }
    // Scrolling may have moved controls under the pointer.
    ui::SendMessage(hWndPaint_, ui::kMsgMouseMove, 0, ui::LParamFromPoint(input_->MousePosition()));
    return false;
}

// Only client-area hit tests are handled. While captured, the result is 1 and no control is asked,
// so the cursor does not change mid-drag. A control without UIFLAG_SETCURSOR leaves the cursor to
// default handling.
bool CWindowUIManager::RouteSetCursor(ui::WParam, ui::LParam lParam, ui::MessageResult& result) {
    if (ui::LowWord(static_cast<std::uintptr_t>(lParam)) != ui::kHitClient) {
        return false;
    }
    if (input_->IsCaptured()) {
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

ui::WindowHandle CWindowUIManager::GetTooltipWindow() const {
    return input_->TooltipHandle();
}

}  // namespace SkinUI
