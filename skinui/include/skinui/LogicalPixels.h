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

}  // namespace SkinUI
