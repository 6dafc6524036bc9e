/*
 * Keeps a layered popup shadow around a target window. RegisterClass must succeed before Attach
 * creates the popup, owned by the target; Attach then calls Follow once. Each later Follow moves
 * the popup, and redraws its pixels only when the target's size differs from the size recorded in
 * lastSize_ at the last drawing.
 */
#include "DropShadow.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/MessageLoop.h"

namespace quibex::windowlab {

using namespace platform::ui;

namespace {

constexpr int kSize = 8;                    // how far the shadow reaches beyond the window
constexpr int kOffset = 2;                  // shadow shifted right and down
constexpr double kDarkness = 90;            // alpha at the window's edge
constexpr std::uint32_t kColor = 0x003B76;  // blue-grey
const wchar_t* const kClassName = L"WindowLabShadow";

MessageResult ShadowProc(WindowHandle w, MessageId m, WParam wp, LParam lp) {
    // Mouse activation is refused, so clicking the shadow never activates it.
    if (m == kMsgMouseActivate) {
        return kMouseNoActivate;
    }
    return DefWindowProc(w, m, wp, lp);
}

}  // namespace

bool DropShadow::RegisterClass() {
    WindowClass c;
    c.name = kClassName;
    c.procedure = &ShadowProc;
    return RegisterWindowClass(c) != RegisterResult::Invalid;
}

void DropShadow::Attach(WindowHandle target) {
    target_ = target;
    shadow_ = CreateWindowEx(
        kExStyleLayered | kExStyleTransparent | kExStyleNoActivate | kExStyleToolWindow, kClassName,
        L"", kStylePopup, 0, 0, 1, 1, target, 0, nullptr);
    Follow();
}

void DropShadow::Follow() {
    if (!IsWindow(shadow_) || !IsWindow(target_)) {
        return;
    }
    Rect r = GetWindowRect(target_);
    Size size{r.width() + 2 * kSize, r.height() + 2 * kSize};
    Point position{r.left - kSize + kOffset, r.top - kSize + kOffset};
    // Same size means the same picture, so only the position is updated.
    if (size == lastSize_) {
        SetWindowPos(shadow_, kInsertTop, position.x, position.y, 0, 0,
                     kPosNoSize | kPosNoZOrder | kPosNoActivate);
        return;
    }
    Region region;
    // A window without a region is treated as its full rectangle.
    if (GetWindowRegion(target_, region) == RegionKind::Error) {
        region = Region::fromRect(Rect{0, 0, r.width(), r.height()});
    }
    // Alpha falls off with the distance to the window's covered pixels; the
    // area under the window stays clear, so only the rim shows.
    Surface pixels(size.width, size.height, RowOrder::BottomUp);
    for (int y = 0; y < size.height; ++y) {
        int wy = y - kSize;
        for (int x = 0; x < size.width; ++x) {
            int wx = x - kSize;
            if (region.contains({wx + kOffset, wy + kOffset})) {
                continue;
            }
            // Starts one beyond the reach, so a pixel with no covered row within kSize rows is
            // left transparent.
            double best = kSize + 1.0;
            for (int dy = -kSize; dy <= kSize; ++dy) {
                int first = 0;
                int last = 0;
                if (!region.rowExtent(wy + dy, first, last)) {
                    continue;
                }
                int dx = wx < first ? first - wx : (wx > last ? wx - last : 0);
                best = std::min(best, std::sqrt(double(dx * dx + dy * dy)));
            }
            if (best > kSize) {
                continue;
            }
            // Alpha falls linearly with distance: distance 0 gives 90, 4 gives 50, 8 gives 10.
            auto a = static_cast<std::uint32_t>(kDarkness * (1.0 - best / (kSize + 1.0)));
            // Colour channels are premultiplied by alpha: a channel of 255 at alpha 90 becomes 90.
            auto channel = [a](std::uint32_t c) { return c * a / 255; };
            pixels.setPixel(x, y,
                            (a << 24) | (channel((kColor >> 16) & 0xFF) << 16) |
                                (channel((kColor >> 8) & 0xFF) << 8) | channel(kColor & 0xFF));
        }
    }
    UpdateLayeredWindow(shadow_, position, size, pixels, Point{0, 0}, BlendFunction{255, true});
    // Recorded only after a redraw, so the next call with this size just moves the window.
    lastSize_ = size;
    // Shown without activation the first time it is drawn.
    if (!IsWindowVisible(shadow_)) {
        ShowWindow(shadow_, kShowNA);
    }
}

}  // namespace quibex::windowlab
