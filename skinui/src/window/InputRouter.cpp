// The router's dispatch: which message goes to which route, events with the
// pointer and key state, a new tree, and closing.
#include "window/InputRouter.h"

#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "window/InputSink.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

bool IsMouseMessage(ui::MessageId uMsg) {
    // Half-open range: the wheel message and any message numbered after it are not treated as
    // pointer messages here.
    return uMsg >= ui::kMsgMouseFirst && uMsg < ui::kMsgMouseWheel;
}

}  // namespace

InputRouter::InputRouter(InputSink& sink, const CWindowUIManager* owner,
                         const WindowSettings& settings)
    : sink_(sink), owner_(owner), settings_(settings) {}

void InputRouter::AttachTree(CControlUI* root) {
    // The focus is cleared before the events go out, so a handler that asks sees no focused
    // control; the old control then gets both the event and the notification.
    if (CControlUI* old = state_.Focus()) {
        state_.SetFocus(nullptr);
        SendEvent(old, UIEVENT_KILLFOCUS);
        sink_.Notify(old, L"killfocus");
    }
    // The hover, pressed and key-down controls and the mouse-leave list are dropped without
    // sending events, since they may belong to the outgoing tree.
    state_.ForgetPointedControls();
    state_.ClearMouseLeaveNeeded();
    root_ = root;
}

void InputRouter::NoteMouseMessage(ui::MessageId uMsg, ui::LParam lParam) {
    if (IsMouseMessage(uMsg)) {
        state_.RememberMousePosition(ui::PointFromLParam(lParam));
    }
}

bool InputRouter::Route(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam,
                        ui::MessageResult& result) {
    switch (uMsg) {
        case ui::kMsgMouseMove:
            return RouteMouseMove(lParam);
        case ui::kMsgMouseHover:
            return RouteMouseHover(wParam, lParam);
        case ui::kMsgMouseLeave:
            return RouteMouseLeave();
        case ui::kMsgLButtonDown:
        case ui::kMsgLButtonDoubleClick:
        case ui::kMsgRButtonDown:
            // Pressing a button hides the focus cues; releasing a button and the context menu
            // leave the cues as they are.
            ShowFocusCues(false);
            return RouteButton(uMsg, wParam, lParam);
        case ui::kMsgLButtonUp:
        case ui::kMsgContextMenu:
            return RouteButton(uMsg, wParam, lParam);
        case ui::kMsgMouseWheel:
            return RouteMouseWheel(wParam, lParam);
        case ui::kMsgSetCursor:
            return RouteSetCursor(lParam, result);
        case ui::kMsgKeyDown:
        case ui::kMsgChar:
        case ui::kMsgKeyUp:
            return RouteKey(uMsg, wParam, lParam);
        case ui::kMsgClose:
            RouteClose();
            // Close is never claimed, so the window's default handling still runs after this
            // cleanup.
            return false;
        default:
            return false;
    }
}

std::uint16_t InputRouter::KeyState() const {
    // Each flag reflects the key state at the time of this call, not the state recorded with the
    // message.
    const auto down = [](unsigned key) { return (ui::GetKeyState(key) & ui::kKeyStateDown) != 0; };
    std::uint16_t state = 0;
    state |= down(ui::kKeyLButton) ? UIKEYSTATE_LBUTTON : 0;
    state |= down(ui::kKeyRButton) ? UIKEYSTATE_RBUTTON : 0;
    state |= down(ui::kKeyShift) ? UIKEYSTATE_SHIFT : 0;
    state |= down(ui::kKeyControl) ? UIKEYSTATE_CONTROL : 0;
    state |= down(ui::kKeyMenu) ? UIKEYSTATE_ALT : 0;
    return state;
}

void InputRouter::SendEvent(CControlUI* control, int type, ui::WParam wParam, ui::LParam lParam,
                            char16_t key) {
    if (control == nullptr) {
        return;
    }
    TEventMsg event;
    event.Type = type;
    event.pSender = control;
    event.dwTimestamp = ui::GetTickCount();
    // The pointer is the last position remembered by NoteMouseMessage, not taken from this event's
    // own lParam.
    event.ptMouse = state_.MousePosition();
    event.chKey = key;
    event.wKeyState = KeyState();
    event.wParam = wParam;
    event.lParam = lParam;
    control->Event(event);
}

CControlUI* InputRouter::ControlAt(ui::Point point) const {
    return root_ != nullptr ? root_->FindControlAt(point) : nullptr;
}

CControlUI* InputRouter::OwnControlAt(ui::Point point) const {
    CControlUI* control = ControlAt(point);
    // A control of another manager found under the point yields null, not one of its ancestors in
    // this window.
    return control != nullptr && control->GetManager() == owner_ ? control : nullptr;
}

void InputRouter::RouteClose() {
    // Each Take clears its slot as it hands the control over, so the hover control gets
    // mouse-leave and the pressed one button-up once, and neither stays remembered.
    SendEvent(state_.TakeHover(), UIEVENT_MOUSELEAVE);
    SendEvent(state_.TakePressed(), UIEVENT_BUTTONUP);
    SetFocus(nullptr, false);
    HandFocusOn();
    sink_.CloseTooltip();
}

void InputRouter::HandFocusOn() {
    // Only an active window passes its focus on: a child window to its parent, any other window to
    // its owner, and nothing when that handle is none.
    if (ui::GetActiveWindow() != window_) {
        return;
    }
    const bool child = (ui::GetWindowStyle(window_) & ui::kStyleChild) != 0;
    const ui::WindowHandle next =
        child ? ui::GetParentWindow(window_) : ui::GetOwnerWindow(window_);
    if (next != ui::WindowHandle::None) {
        ui::SetFocus(next);
    }
}

}  // namespace SkinUI
