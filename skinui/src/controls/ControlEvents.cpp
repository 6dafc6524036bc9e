// The base control's half that reacts: events, listeners, focus, activation.
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

// The base control asks for no flags.
unsigned CControlUI::GetControlFlags() const {
    return 0;
}

bool CControlUI::PassMouseEventUp(TEventMsg& event) {
    // Only mouse events strictly between the two markers count, and they are passed on only when
    // this control has mouse input turned off. A true result tells the caller the event is already
    // handled.
    const bool mouseEvent = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (IsMouseEnabled() || !mouseEvent) {
        return false;
    }
    if (m_pParent != nullptr) {
        m_pParent->DoEvent(event);
    } else {
        // With no parent, the base handling runs, so the event is not lost.
        CControlUI::DoEvent(event);
    }
    return true;
}

bool CControlUI::Activate() {
    return IsVisible() && IsEnabled();
}

void CControlUI::SetFocus() {
    if (m_pManager != nullptr) {
        m_pManager->SetFocus(this, false);
    }
}

void CControlUI::DoInit() {}

void CControlUI::Event(TEventMsg& event) {
    // A listener may add listeners while it runs.
    const std::vector<EventListener> listeners = m_OnEvent;
    for (const EventListener& listener : listeners) {
        if (!listener(event)) {
            return;
        }
    }
    // A listener that returns false stops the remaining listeners and keeps `DoEvent` from
    // running.
    DoEvent(event);
}

bool CControlUI::NotifyListeners(TNotifyMsg& msg) {
    const std::vector<NotifyListener> listeners = m_OnNotify;
    for (const NotifyListener& listener : listeners) {
        if (!listener(msg)) {
            // A false result means a listener turned the notification down; the remaining
            // listeners are not called.
            return false;
        }
    }
    return true;
}

void CControlUI::DoEvent(TEventMsg& event) {
    switch (event.Type) {
        case UIEVENT_SETCURSOR:
            platform::ui::SetCursor(platform::ui::CursorShape::Arrow);
            return;
        case UIEVENT_SETFOCUS:
            m_bFocused = true;
            Invalidate();
            return;
        case UIEVENT_KILLFOCUS:
            m_bFocused = false;
            Invalidate();
            return;
        case UIEVENT_TIMER:
            if (m_pManager != nullptr) {
                m_pManager->SendNotify(this, L"timer", event.wParam, event.lParam);
            }
            return;
        case UIEVENT_CONTEXTMENU:
            // A context menu is consumed only when `menu` is on; otherwise it bubbles up like any
            // other unhandled event.
            if (m_bMenuUsed && m_pManager != nullptr) {
                m_pManager->SendNotify(this, L"menu", event.wParam, event.lParam);
                return;
            }
            break;
        default:
            break;
    }
    // Events this switch does not handle go up to the parent's `DoEvent`.
    if (m_pParent != nullptr) {
        m_pParent->DoEvent(event);
    }
}

}  // namespace SkinUI
