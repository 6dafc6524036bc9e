#include "draw/FocusRing.h"

#include "skinui/LogicalPixels.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

// The ring's distance outside the control, at the display's scale.
int Outset() {
    return ScaleLength(kFocusRingGap + kFocusRingWidth);
}

}  // namespace

ui::Rect FocusRingRect(const ui::Rect& item) {
    const int outset = Outset();
    return ui::Rect{item.left - outset, item.top - outset, item.right + outset,
                    item.bottom + outset};
}

ui::Size FocusRingRound(ui::Size round) {
    if (round.width <= 0 || round.height <= 0) {
        return {0, 0};
    }
    const int outset = Outset();
    return {round.width + 2 * outset, round.height + 2 * outset};
}

void PaintFocusRing(ui::DeviceContext& dc, const ui::Rect& item, ui::Size round,
                    std::uint32_t argb) {
    if (item.isEmpty()) {
        return;
    }
    // Smooth, like the rounded pictures of the buttons it surrounds.
    dc.strokeSmoothRoundRect(FocusRingRect(item), FocusRingRound(round),
                             ScaleLength(kFocusRingWidth), ui::Color::fromArgb(argb));
}

}  // namespace SkinUI
