// Focus among a window's controls: set, kill, Tab and Shift+Tab.
#include "draw/FocusRing.h"
#include "markup/AttributeValues.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/WindowUIManager.h"
#include "window/FocusNavigation.h"
#include "window/InputState.h"

namespace SkinUI {

namespace ui = platform::ui;

void CWindowUIManager::SetFocus(CControlUI* control, bool focusWindow) {
    if (focusWindow && hWndPaint_ != ui::WindowHandle::None && ui::GetFocus() != hWndPaint_ &&
        control != input_->Focus() && !IsNoActivate()) {
        ui::SetFocus(hWndPaint_);
    }
    if (control == input_->Focus()) {
        return;
    }
    if (CControlUI* old = input_->Focus()) {
        InvalidateFocusRing();
        input_->SetFocus(nullptr);
        SendEvent(old, UIEVENT_KILLFOCUS, reinterpret_cast<ui::WParam>(control));
        SendNotify(old, L"killfocus");
    }
    if (control != nullptr && control->GetManager() == this && control->IsVisible() &&
        control->IsEnabled()) {
        input_->SetFocus(control);
        InvalidateFocusRing();
        SendEvent(control, UIEVENT_SETFOCUS);
        SendNotify(control, L"setfocus");
    }
}

CControlUI* CWindowUIManager::GetFocus() const {
    return input_->Focus();
}
bool CWindowUIManager::AreFocusCuesShown() const {
    return input_->AreFocusCuesShown();
}
CControlUI* CWindowUIManager::GetHover() const {
    return input_->Hover();
}
CControlUI* CWindowUIManager::GetPressed() const {
    return input_->Pressed();
}
ui::Point CWindowUIManager::GetMousePos() const {
    return input_->MousePosition();
}
bool CWindowUIManager::IsCaptured() const {
    return input_->IsCaptured();
}

CControlUI* CWindowUIManager::FindFirstTabStop(CControlUI* control) const {
    return FirstTabStop(control);
}

void CWindowUIManager::ShowFocusCues(bool show) {
    if (input_->SetFocusCues(show)) {
        InvalidateFocusRing();
    }
}

std::uint32_t CWindowUIManager::GetAccentColor() const {
    const std::wstring* accent = GetWindowCustomAttribute(L"accentcolor");
    const std::uint32_t color = accent != nullptr ? ParseColor(*accent) : 0;
    return color != 0 ? color : kDefaultAccentColor;
}

void CWindowUIManager::InvalidateFocusRing() {
    if (const CControlUI* focus = input_->Focus()) {
        Invalidate(FocusRingRect(focus->GetPos()));
    }
}

void CWindowUIManager::PaintFocusRing(ui::DeviceContext& dc) {
    const CControlUI* focus = input_->Focus();
    if (!input_->AreFocusCuesShown() || focus == nullptr || !focus->IsVisible() ||
        (focus->GetControlFlags() & UIFLAG_TABSTOP) == 0) {
        return;
    }
    SkinUI::PaintFocusRing(dc, focus->GetPos(), focus->GetFocusRound(), GetAccentColor());
}

void CWindowUIManager::SetFocusNeeded(CControlUI* control) {
    SetFocus(nullptr, false);
    input_->SetFocusAfterPaint(control);
    NeedUpdate();
}

bool CWindowUIManager::SetNextTabControl(bool forward) {
    CControlUI* next = NextTabStop(root_.get(), input_->Focus(), forward);
    if (next == nullptr) {
        return false;
    }
    SetFocus(next, true);
    return true;
}

}  // namespace SkinUI
