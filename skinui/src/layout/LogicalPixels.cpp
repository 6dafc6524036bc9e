/*
 * Converts between markup (logical) lengths and device pixels by the display scale, rounding each
 * value once to the nearest integer.
 */
#include "skinui/LogicalPixels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/DisplayScale.h"

namespace SkinUI {

using platform::ui::Rect;
using platform::ui::Size;

double GetDisplayScale() {
    return platform::ui::DisplayScale();
}

int ScaleLength(int logical, double scale) {
    // A huge length in the markup stays huge instead of wrapping round.
    const long long scaled = std::llround(logical * scale);
    return static_cast<int>(std::clamp<long long>(scaled, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

int ScaleLength(int logical) {
    return ScaleLength(logical, GetDisplayScale());
}

Size ScaleSize(Size logical) {
    const double scale = GetDisplayScale();
    return Size{ScaleLength(logical.width, scale), ScaleLength(logical.height, scale)};
}

Rect ScaleRect(const Rect& logical, double scale) {
    return Rect{ScaleLength(logical.left, scale), ScaleLength(logical.top, scale),
                ScaleLength(logical.right, scale), ScaleLength(logical.bottom, scale)};
}

Rect ScaleRect(const Rect& logical) {
    return ScaleRect(logical, GetDisplayScale());
}

// The inverse uses the same rounding with 1/scale, so 5 device pixels at 1.5 come back as 3. The
// scale must not be zero.
int LogicalLength(int device, double scale) {
    return ScaleLength(device, 1.0 / scale);
}

Rect LogicalRect(const Rect& device, double scale) {
    return ScaleRect(device, 1.0 / scale);
}

}  // namespace SkinUI
