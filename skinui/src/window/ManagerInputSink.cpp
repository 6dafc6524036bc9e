/*
 * Answers the input router's requests with the manager's native window: notifications go to the
 * manager, capture to the platform, and repaints to the manager's invalidation. The tooltip window
 * is created on the first show and destroyed on close, while hiding keeps it.
 */
#include "window/ManagerInputSink.h"

#include "platform/ui/Window.h"
#include "skinui/WindowUIManager.h"
#include "window/TooltipWindow.h"

namespace SkinUI {

namespace ui = platform::ui;

ManagerInputSink::ManagerInputSink(CWindowUIManager& manager) : manager_(manager) {}

ManagerInputSink::~ManagerInputSink() = default;

void ManagerInputSink::Notify(CControlUI* sender, std::wstring_view type) {
    manager_.SendNotify(sender, type);
}

void ManagerInputSink::ShowTooltip(ui::Point client, std::wstring_view text, int maxWidth) {
    // The window is created on demand, and later shows reuse it.
    if (!tooltip_) {
        tooltip_ = std::make_unique<TooltipWindow>();
    }
    const ui::WindowHandle window = manager_.GetPaintWindow();
    // The client point is turned into screen coordinates against the paint window, and the
    // manager's default font is used.
    tooltip_->Show(window, ui::ClientToScreen(window, client), text, maxWidth,
                   manager_.GetDefaultFontInfo().hFont);
}

void ManagerInputSink::HideTooltip() {
    if (tooltip_) {
        tooltip_->Hide();
    }
}

void ManagerInputSink::CloseTooltip() {
    tooltip_.reset();
}

void ManagerInputSink::CaptureMouse() {
    ui::SetCapture(manager_.GetPaintWindow());
}

void ManagerInputSink::ReleaseMouse() {
    ui::ReleaseCapture();
}

void ManagerInputSink::Invalidate(const ui::Rect& area) {
    manager_.Invalidate(area);
}

ui::WindowHandle ManagerInputSink::TooltipHandle() const {
    return tooltip_ ? tooltip_->GetHWND() : ui::WindowHandle::None;
}

}  // namespace SkinUI
