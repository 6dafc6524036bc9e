// The edit's reaction to focus, the pointer and keys, and its native edit.
#include "controls/EditWnd.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/EditUI.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

namespace ui = platform::ui;

CEditUI::~CEditUI() {
    // The pointer is cleared and the window detached from this control before it is destroyed, so
    // destruction runs with the window no longer tied to this control.
    if (m_pWindow != nullptr) {
        CEditWnd* window = m_pWindow;
        m_pWindow = nullptr;
        window->DetachOwner();
        // Destroying the window deletes its object.
        ui::DestroyWindow(window->GetHWND());
    }
}

ui::WindowHandle CEditUI::GetNativeEditHWND() const {
    return m_pWindow != nullptr ? m_pWindow->GetHWND() : ui::WindowHandle::None;
}

unsigned CEditUI::GetControlFlags() const {
    // Only an enabled edit asks for its own cursor and a tab stop.
    return IsEnabled() ? (UIFLAG_SETCURSOR | UIFLAG_TABSTOP) : 0;
}

void CEditUI::SetText(std::wstring_view text) {
    CLabelUI::SetText(text);
    // Writes to the native edit only when its text differs, so an unchanged text is not written
    // back.
    if (m_pWindow != nullptr && ui::GetWindowText(m_pWindow->GetHWND()) != m_sText) {
        ui::SetWindowText(m_pWindow->GetHWND(), m_sText);
    }
}

void CEditUI::OnNativeTextChanged(std::wstring text) {
    // Takes the native text directly instead of through `SetText`, so it is not pushed back to the
    // native edit.
    m_sText = std::move(text);
    if (m_pManager != nullptr) {
        // The native edit draws the text over the control, and the window
        // clips it out of its own painting: the repaint costs nothing seen,
        // and brings the inspection file up to date.
        Invalidate();
        m_pManager->SendNotify(this, L"textchanged");
    }
}

void CEditUI::OnNativeEditGone() {
    // Clears the pointer and repaints; the native edit is already going away.
    m_pWindow = nullptr;
    Invalidate();
}

void CEditUI::OpenNativeEdit() {
    // At most one native edit exists at a time, and it needs a manager with a paint window.
    if (m_pWindow != nullptr || m_pManager == nullptr ||
        m_pManager->GetPaintWindow() == ui::WindowHandle::None) {
        return;
    }
    auto* window = new CEditWnd(*this);
    // `m_pWindow` is set before `Init` runs, and cleared if `Init` fails.
    m_pWindow = window;
    // A failed start deletes the object.
    if (!window->Init()) {
        m_pWindow = nullptr;
    }
}

void CEditUI::ClickIntoNativeEdit(const TEventMsg& event) {
    // Expects an open native edit. The click is moved into the edit's coordinates: a pointer at
    // (120,40) over an edit at (100,30) becomes (20,10). The selection is collapsed first, then
    // the click is replayed.
    const ui::WindowHandle edit = m_pWindow->GetHWND();
    const ui::Rect pos = m_pWindow->CalPos();
    const ui::LParam where = ui::MakeLParam(event.ptMouse.x - pos.left, event.ptMouse.y - pos.top);
    ui::SendMessage(edit, ui::kEditSetSelection, 0, 0);
    ui::SendMessage(edit, ui::kMsgLButtonDown, event.wParam, where);
    ui::SendMessage(edit, ui::kMsgLButtonUp, event.wParam, where);
}

void CEditUI::OnPress(const TEventMsg& event) {
    if (!IsEnabled() || m_pManager == nullptr) {
        return;
    }
    m_pManager->ReleaseCapture();
    // A press on a focused edit with no native edit opens one. With one open and `autoselall` off,
    // the click is forwarded to place the caret; with `autoselall` on, nothing is forwarded.
    if (IsFocused() && m_pWindow == nullptr) {
        OpenNativeEdit();
    } else if (m_pWindow != nullptr && !m_bAutoSelAll) {
        ClickIntoNativeEdit(event);
    }
}

void CEditUI::DoEvent(TEventMsg& event) {
    // Mouse events are sent to the parent while mouse input is off.
    if (PassMouseEventUp(event)) {
        return;
    }
    switch (event.Type) {
        case UIEVENT_SETCURSOR:
            if (IsEnabled()) {
                ui::SetCursor(ui::CursorShape::IBeam);
                return;
            }
            break;
        case UIEVENT_WINDOWSIZE:
            if (m_pWindow != nullptr && m_pManager != nullptr) {
                // When the window is resized while the native edit is open, the manager is asked
                // to give this edit focus again.
                m_pManager->SetFocusNeeded(this);
            }
            return;
        case UIEVENT_SETFOCUS:
            CLabelUI::DoEvent(event);
            if (IsEnabled()) {
                OpenNativeEdit();
            }
            return;
        case UIEVENT_KILLFOCUS:
            CLabelUI::DoEvent(event);
            return;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
        case UIEVENT_RBUTTONDOWN:
            OnPress(event);
            return;
        case UIEVENT_MOUSEMOVE:
        // These are swallowed without reaching the label.
        case UIEVENT_BUTTONUP:
        case UIEVENT_CONTEXTMENU:
            return;
        case UIEVENT_MOUSEENTER:
            // Becomes hot only if the pointer is really inside the item.
            if (IsEnabled() && m_rcItem.contains(event.ptMouse)) {
                SetHot(true);
            }
            return;
        case UIEVENT_MOUSELEAVE:
            if (IsEnabled()) {
                SetHot(false);
            }
            return;
        case UIEVENT_SCROLLWHEEL:
            // The wheel is swallowed while the native edit is open; otherwise it goes to the
            // label.
            if (m_pWindow != nullptr) {
                return;
            }
            break;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

}  // namespace SkinUI
