#pragma once
// The keyboard focus ring: a ring of kFocusRingWidth logical pixels in the window's
// accent colour, kFocusRingGap outside the control, whose corners
// follow the control's own rounding ("borderround"). Pure geometry and one
// drawing step; the manager decides when it shows.
#include <cstdint>

#include "platform/ui/DeviceContext.h"
#include "platform/ui/Geometry.h"

namespace SkinUI {

inline constexpr int kFocusRingWidth = 2;
inline constexpr int kFocusRingGap = 1;
// The accent of a skin that names none: the blue of the installer's links.
inline constexpr std::uint32_t kDefaultAccentColor = 0xFF1890FF;

// The area the ring covers around a control's item rectangle.
platform::ui::Rect FocusRingRect(const platform::ui::Rect& item);
// The ring's corner ellipse for a control whose corner ellipse is `round`;
// a square control gets a square ring.
platform::ui::Size FocusRingRound(platform::ui::Size round);
void PaintFocusRing(platform::ui::DeviceContext& dc, const platform::ui::Rect& item,
                    platform::ui::Size round, std::uint32_t argb);

}  // namespace SkinUI
