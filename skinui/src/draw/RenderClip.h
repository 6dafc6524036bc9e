#pragma once
// Limits drawing to a rectangle or a rounded rectangle for one scope, on top
// of the clip already in force; the earlier clip comes back when it ends.
#include "platform/ui/DeviceContext.h"
#include "platform/ui/SavedDeviceContext.h"

namespace SkinUI {

class CRenderClip {
public:
    CRenderClip(platform::ui::DeviceContext& dc, const platform::ui::Rect& rc);
    CRenderClip(platform::ui::DeviceContext& dc, const platform::ui::Rect& rc, int roundWidth,
                int roundHeight);
    // Replaces the clip by `rc` (drawing still never leaves the painted area).
    static void UseOldClipBegin(platform::ui::DeviceContext& dc, const platform::ui::Rect& rc);

private:
    platform::ui::SavedDeviceContext saved_;
};

}  // namespace SkinUI
