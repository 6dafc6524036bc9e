#include "draw/FocusRing.h"

#include "skinui/DrawEngine.h"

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
    const ui::Size corner = FocusRingRound(round);
    // The rounded rectangle covers its right and bottom edge pixels too.
    ui::Rect ring = FocusRingRect(item);
    ring.right -= 1;
    ring.bottom -= 1;
    CDrawEngine::DrawRoundRect(dc, ring, kFocusRingWidth, corner.width, corner.height, argb);
}

}  // namespace SkinUI
