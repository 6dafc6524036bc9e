#pragma once
// What the input router asks of the window it routes for: synchronous
// notifications to the window's receivers, the tooltip, mouse capture and
// repainting an area. The manager answers with its native window; a test
// can answer with a record of what was asked. User-interface thread only.
#include <string_view>

#include "platform/ui/Geometry.h"

namespace SkinUI {

class CControlUI;

class InputSink {
public:
    virtual ~InputSink() = default;

    // A framework notification of a focus change ("setfocus", "killfocus").
    virtual void Notify(CControlUI* sender, std::wstring_view type) = 0;
    // The tooltip text just below the client point, wrapped at `maxWidth`.
    virtual void ShowTooltip(platform::ui::Point client, std::wstring_view text, int maxWidth) = 0;
    virtual void HideTooltip() = 0;
    // The window closes: its tooltip goes with it.
    virtual void CloseTooltip() = 0;
    // The pointer stays with the window while a control is pressed.
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    virtual void Invalidate(const platform::ui::Rect& area) = 0;
};

}  // namespace SkinUI
