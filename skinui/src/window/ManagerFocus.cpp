// Focus among a window's controls: set, kill, Tab and Shift+Tab.
#include <algorithm>
#include <vector>

#include "draw/FocusRing.h"
#include "markup/AttributeValues.h"
#include "platform/ui/Window.h"
#include "skinui/ContainerUI.h"
#include "skinui/ControlUI.h"
#include "skinui/WindowUIManager.h"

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
        control != focus_ && !IsNoActivate()) {
        ui::SetFocus(hWndPaint_);
    }
    if (control == focus_) {
        return;
    }
    if (focus_ != nullptr) {
        InvalidateFocusRing();
        CControlUI* old = focus_;
        focus_ = nullptr;
        SendEvent(old, UIEVENT_KILLFOCUS, reinterpret_cast<ui::WParam>(control));
        SendNotify(old, L"killfocus");
    }
    if (control != nullptr && control->GetManager() == this && control->IsVisible() &&
        control->IsEnabled()) {
        focus_ = control;
        InvalidateFocusRing();
        SendEvent(control, UIEVENT_SETFOCUS);
        SendNotify(control, L"setfocus");
    }
}

CControlUI* CWindowUIManager::FindFirstTabStop(CControlUI* control) const {
    std::vector<CControlUI*> stops;
    CollectTabStops(control, stops);
    return stops.empty() ? nullptr : stops.front();
}

void CWindowUIManager::ShowFocusCues(bool show) {
    if (focusCues_ == show) {
        return;
    }
    focusCues_ = show;
    InvalidateFocusRing();
}

std::uint32_t CWindowUIManager::GetAccentColor() const {
    const std::wstring* accent = GetWindowCustomAttribute(L"accentcolor");
    const std::uint32_t color = accent != nullptr ? ParseColor(*accent) : 0;
    return color != 0 ? color : kDefaultAccentColor;
}

void CWindowUIManager::InvalidateFocusRing() {
    if (focus_ != nullptr) {
        Invalidate(FocusRingRect(focus_->GetPos()));
    }
}

void CWindowUIManager::PaintFocusRing(ui::DeviceContext& dc) {
    if (!focusCues_ || focus_ == nullptr || !focus_->IsVisible() ||
        (focus_->GetControlFlags() & UIFLAG_TABSTOP) == 0) {
        return;
    }
    SkinUI::PaintFocusRing(dc, focus_->GetPos(), focus_->GetFocusRound(), GetAccentColor());
}

void CWindowUIManager::SetFocusNeeded(CControlUI* control) {
    SetFocus(nullptr, false);
    focusAfterPaint_ = control;
    NeedUpdate();
}

bool CWindowUIManager::SetNextTabControl(bool forward) {
    std::vector<CControlUI*> stops;
    CollectTabStops(root_.get(), stops);
    if (stops.empty()) {
        return false;
    }
    const auto current = std::find(stops.begin(), stops.end(), focus_);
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
