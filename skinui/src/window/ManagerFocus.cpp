// The manager's input forwards to its router, and the focus ring it paints.
#include "draw/FocusRing.h"
#include "markup/AttributeValues.h"
#include "skinui/ControlUI.h"
#include "skinui/WindowUIManager.h"
#include "window/FocusNavigation.h"
#include "window/InputRouter.h"
#include "window/ManagerInputSink.h"

namespace SkinUI {

namespace ui = platform::ui;

void CWindowUIManager::SetFocus(CControlUI* control, bool focusWindow) {
    router_->SetFocus(control, focusWindow);
}
// These getters read the router's input state directly.
CControlUI* CWindowUIManager::GetFocus() const {
    return router_->State().Focus();
}
bool CWindowUIManager::SetNextTabControl(bool forward) {
    return router_->SetNextTabControl(forward);
}
void CWindowUIManager::ShowFocusCues(bool show) {
    router_->ShowFocusCues(show);
}
bool CWindowUIManager::AreFocusCuesShown() const {
    return router_->State().AreFocusCuesShown();
}
CControlUI* CWindowUIManager::GetHover() const {
    return router_->State().Hover();
}
CControlUI* CWindowUIManager::GetPressed() const {
    return router_->State().Pressed();
}
ui::Point CWindowUIManager::GetMousePos() const {
    return router_->State().MousePosition();
}
bool CWindowUIManager::IsCaptured() const {
    return router_->State().IsCaptured();
}
void CWindowUIManager::ReleaseCapture() {
    router_->ReleaseCapture();
}
bool CWindowUIManager::AddMouseLeaveNeeded(CControlUI* control) {
    return router_->State().AddMouseLeaveNeeded(control);
}
bool CWindowUIManager::RemoveMouseLeaveNeeded(CControlUI* control) {
    return router_->State().RemoveMouseLeaveNeeded(control);
}
ui::WindowHandle CWindowUIManager::GetTooltipWindow() const {
    // The handle is none until a tooltip has been shown.
    return inputSink_->TooltipHandle();
}

void CWindowUIManager::SetFocusNeeded(CControlUI* control) {
    // The focus moves only after the next paint, and NeedUpdate follows so that the paint, and
    // with it the handover, is asked for.
    router_->FocusAfterPaint(control);
    NeedUpdate();
}

CControlUI* CWindowUIManager::FindFirstTabStop(CControlUI* control) const {
    return FirstTabStop(control);
}

std::uint32_t CWindowUIManager::GetAccentColor() const {
    // A missing attribute and a value that parses to 0 both fall back to kDefaultAccentColor, so 0
    // itself can never be the accent.
    const std::wstring* accent = GetWindowCustomAttribute(L"accentcolor");
    const std::uint32_t color = accent != nullptr ? ParseColor(*accent) : 0;
    return color != 0 ? color : kDefaultAccentColor;
}

void CWindowUIManager::PaintFocusRing(ui::DeviceContext& dc) {
    const CControlUI* focus = GetFocus();
    // The ring is drawn only while cues show and the focused control is visible and a tab stop; a
    // control focused by a click, which hides the cues, gets no ring.
    if (!AreFocusCuesShown() || focus == nullptr || !focus->IsVisible() ||
        (focus->GetControlFlags() & UIFLAG_TABSTOP) == 0) {
        return;
    }
    // The call is qualified so the free drawing function runs, not this member of the same name;
    // the ring follows the control's position and its focus rounding.
    SkinUI::PaintFocusRing(dc, focus->GetPos(), focus->GetFocusRound(), GetAccentColor());
}

}  // namespace SkinUI
