#pragma once
// Skin markup writes lengths in logical pixels; windows are laid out and
// drawn in device pixels, the logical ones times the display scale
// (platform/ui/DisplayScale.h). A rectangle is scaled edge by edge, each
// edge rounded once, so rectangles that meet in the markup meet on screen.
#include "platform/ui/Geometry.h"

namespace SkinUI {

double GetDisplayScale();

// round(scale × logical), halves away from zero.
int ScaleLength(int logical, double scale);
int ScaleLength(int logical);
platform::ui::Size ScaleSize(platform::ui::Size logical);
platform::ui::Rect ScaleRect(const platform::ui::Rect& logical, double scale);
platform::ui::Rect ScaleRect(const platform::ui::Rect& logical);

// The logical length a device length was scaled from: round(device / scale).
// Exact for every length ScaleLength made, since it is off by at most half a
// device pixel; layouts work on these and scale their results once.
int LogicalLength(int device, double scale);
platform::ui::Rect LogicalRect(const platform::ui::Rect& device, double scale);

}  // namespace SkinUI
