// Focus among a window's controls: set, kill, Tab and Shift+Tab.
#include <algorithm>
#include <vector>

#include "draw/FocusRing.h"
#include "markup/AttributeValues.h"
#include "platform/ui/Window.h"
#include "skinui/ContainerUI.h"
#include "skinui/ControlUI.h"
#include "skinui/WindowUIManager.h"
#include "window/InputState.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

// Visible, enabled, keyboard-enabled tab stops in tree order.
void CollectTabStops(CControlUI* control, std::vector<CControlUI*>& out) {
    if (control == nullptr || !control->IsVisible() || !control->IsEnabled()) {
        return;
    }
    if (control->IsKeyboardEnabled() && (control->GetControlFlags() & UIFLAG_TABSTOP) != 0) {
        out.push_back(control);
    }
    if (auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"))) {
        for (int i = 0; i < container->GetCount(); ++i) {
            CollectTabStops(container->GetItemAt(i), out);
        }
    }
}

}  // namespace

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
    std::vector<CControlUI*> stops;
    CollectTabStops(control, stops);
    return stops.empty() ? nullptr : stops.front();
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
    std::vector<CControlUI*> stops;
    CollectTabStops(root_.get(), stops);
    if (stops.empty()) {
        return false;
    }
    const auto current = std::find(stops.begin(), stops.end(), input_->Focus());
    CControlUI* next = nullptr;
    if (current == stops.end()) {
        next = forward ? stops.front() : stops.back();
    } else if (forward) {
        next = std::next(current) == stops.end() ? stops.front() : *std::next(current);
    } else {
        next = current == stops.begin() ? stops.back() : *std::prev(current);
    }
    SetFocus(next, true);
    return true;
}

}  // namespace SkinUI
