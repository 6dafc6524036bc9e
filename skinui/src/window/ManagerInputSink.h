#pragma once
// The manager's answers to its input router: notifications through the
// manager's SendNotify, the tooltip window over the manager's native window,
// mouse capture of that window, and invalidation of the manager's area.
// Owned by the manager; user-interface thread only.
#include <memory>

#include "platform/ui/Messages.h"
#include "window/InputSink.h"

namespace SkinUI {

class CWindowUIManager;
class TooltipWindow;

class ManagerInputSink final : public InputSink {
public:
    explicit ManagerInputSink(CWindowUIManager& manager);
    ~ManagerInputSink() override;
    ManagerInputSink(const ManagerInputSink&) = delete;
    ManagerInputSink& operator=(const ManagerInputSink&) = delete;

    void Notify(CControlUI* sender, std::wstring_view type) override;
    void ShowTooltip(platform::ui::Point client, std::wstring_view text, int maxWidth) override;
    void HideTooltip() override;
    void CloseTooltip() override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    void Invalidate(const platform::ui::Rect& area) override;

    // The tooltip window while one has been shown; none otherwise.
    platform::ui::WindowHandle TooltipHandle() const;

private:
    CWindowUIManager& manager_;
    std::unique_ptr<TooltipWindow> tooltip_;
};

}  // namespace SkinUI
