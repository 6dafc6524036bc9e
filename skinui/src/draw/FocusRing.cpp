#include "draw/FocusRing.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {
constexpr int kOutset = kFocusRingGap + kFocusRingWidth;
}  // namespace

ui::Rect FocusRingRect(const ui::Rect& item) {
    return ui::Rect{item.left - kOutset, item.top - kOutset, item.right + kOutset,
                    item.bottom + kOutset};
}

ui::Size FocusRingRound(ui::Size round) {
    if (round.width <= 0 || round.height <= 0) {
        return {0, 0};
    }
    return {round.width + 2 * kOutset, round.height + 2 * kOutset};
}

void PaintFocusRing(ui::DeviceContext& dc, const ui::Rect& item, ui::Size round,
                    std::uint32_t argb) {
    if (item.isEmpty()) {
        return;
    }
    // Smooth, like the rounded pictures of the buttons it surrounds.
    dc.strokeSmoothRoundRect(FocusRingRect(item), FocusRingRound(round), kFocusRingWidth,
                             ui::Color::fromArgb(argb));
}

}  // namespace SkinUI
