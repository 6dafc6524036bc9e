#include "skinui/LogicalPixels.h"

#include <cmath>

#include "platform/ui/DisplayScale.h"

namespace SkinUI {

using platform::ui::Rect;
using platform::ui::Size;

double GetDisplayScale() {
    return platform::ui::DisplayScale();
}

int ScaleLength(int logical, double scale) {
    return static_cast<int>(std::lround(logical * scale));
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

}  // namespace SkinUI
