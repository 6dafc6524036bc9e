// The button's reaction to the pointer and keys: hot, pushed, captured,
// "click", and the fade between the normal and hot pictures.
#include <algorithm>

#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"
#include "skinui/ButtonUI.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

// DoEvent compares a timer event's wParam with this key to tell the fade timer from other timers.
constexpr unsigned kFadeTimerKey = 11;
// Each tick moves the fade alpha by m_uFadeAlphaDelta. A delta of 30 crosses 0 to 255 in nine
// ticks, about 270 ms.
constexpr unsigned kFadeIntervalMs = 30;

}  // namespace

unsigned CButtonUI::GetControlFlags() const {
    // Every button is a tab stop. Only an enabled one asks for the cursor, so a disabled button
    // keeps the default cursor.
    return UIFLAG_TABSTOP | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

bool CButtonUI::Activate() {
    // The click is only sent when the base activation succeeds.
    if (!CLabelUI::Activate()) {
        return false;
    }
    if (m_pManager != nullptr) {
        m_pManager->SendNotify(this, L"click");
    }
    return true;
}

void CButtonUI::StartFade() {
    // A zero delta means no fade: no timer starts and m_bFading stays as it was.
    if (m_uFadeAlphaDelta > 0 && m_pManager != nullptr) {
        m_pManager->SetTimer(this, kFadeTimerKey, kFadeIntervalMs);
        m_bFading = true;
    }
}

bool CButtonUI::StepFade() {
    const int step = m_uFadeAlphaDelta;
    // While hot, alpha falls toward 0; once no longer hot, it rises toward 255. It returns false
    // at either end so the timer stops. For example, alpha 20 with delta 30 while hot gives max(0,
    // -10) = 0 and false.
    if (IsHot()) {
        m_uFadeAlpha = static_cast<std::uint8_t>(std::max(0, m_uFadeAlpha - step));
        return m_uFadeAlpha != 0;
    }
    m_uFadeAlpha = static_cast<std::uint8_t>(std::min(255, m_uFadeAlpha + step));
    return m_uFadeAlpha != 255;
}

void CButtonUI::EnterHot(const TEventMsg& event, bool inside) {
    // Enter events are ignored outside the rectangle, when disabled, or when already hot, so
    // repeated enters notify only once.
    if (!inside || !IsEnabled() || IsHot()) {
        return;
    }
    SetHot(true);
    StartFade();
    if (m_pManager != nullptr) {
        m_pManager->SendNotify(this, L"mouseenter", event.wParam, event.lParam);
    }
}

void CButtonUI::LeaveHot(const TEventMsg& event, bool inside) {
    if (m_pManager == nullptr) {
        return;
    }
    if (inside) {
        // Something over the button took the pointer: leave later.
        m_pManager->AddMouseLeaveNeeded(this);
        return;
    }
    m_pManager->RemoveMouseLeaveNeeded(this);
    if (IsEnabled() && IsHot()) {
        SetHot(false);
        StartFade();
        m_pManager->SendNotify(this, L"mouseleave", event.wParam, event.lParam);
    }
}

void CButtonUI::ReleasePushed(bool inside) {
    if ((m_look.state & UISTATE_CAPTURED) == 0) {
        return;
    }
    // Decided before the state is cleared. The click fires only when the pointer is released over
    // an enabled button that captured it.
    const bool click = inside && IsEnabled();
    // Cleared first: the click may replace the whole tree.
    m_look.state &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
    Invalidate();
    if (click) {
        Activate();
    }
}

void CButtonUI::OnFadeTimer() {
    if (!StepFade()) {
        m_bFading = false;
        if (m_pManager != nullptr) {
            m_pManager->KillTimer(this, kFadeTimerKey);
        }
    }
    Invalidate();
}

void CButtonUI::DoEvent(TEventMsg& event) {
    if (PassMouseEventUp(event)) {
        return;
    }
    const bool inside = m_rcItem.contains(event.ptMouse);
    switch (event.Type) {
        case UIEVENT_KEYDOWN:
            if (IsKeyboardEnabled() && IsEnabled() &&
                (event.chKey == ui::kKeySpace || event.chKey == ui::kKeyReturn)) {
                Activate();
                return;
            }
            break;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (inside && IsEnabled()) {
                m_look.state |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            // While captured, moving out of the rectangle unpushes the button and moving back
            // pushes it again, without any notification.
            if ((m_look.state & UISTATE_CAPTURED) != 0) {
                SetPushed(inside);
            }
            return;
        case UIEVENT_BUTTONUP:
            ReleasePushed(inside);
            return;
        case UIEVENT_CONTEXTMENU:
            if (IsContextMenuUsed() && IsEnabled() && m_pManager != nullptr) {
                m_pManager->SendNotify(this, L"menu", event.wParam, event.lParam);
            }
            return;
        case UIEVENT_MOUSEENTER:
            EnterHot(event, inside);
            return;
        case UIEVENT_MOUSELEAVE:
            LeaveHot(event, inside);
            return;
        case UIEVENT_SETCURSOR:
            ui::SetCursor(ui::CursorShape::Hand);
            return;
        case UIEVENT_TIMER:
            if (event.wParam == kFadeTimerKey) {
                OnFadeTimer();
                return;
            }
            break;
        default:
            break;
    }
    // Unhandled events go to the label, including key presses other than space and return, and
    // other timers.
    CLabelUI::DoEvent(event);
}

}  // namespace SkinUI
