#include "layout/LinearArrangement.h"

#include <algorithm>
#include <utility>

#include "skinui/LogicalPixels.h"

namespace SkinUI {

namespace {

// A control's sizes and paddings seen along one axis, in logical pixels:
// the line is arranged in the markup's own units and each edge is scaled
// once at the end, so neighbours meet and every edge is where scale times
// its logical place puts it.
struct AxisView {
    StackAxis axis;
    double scale;

    int L(int device) const { return LogicalLength(device, scale); }
    Size ToDevice(Size logical) const {
        return Size{ScaleLength(logical.width, scale), ScaleLength(logical.height, scale)};
    }

    bool horizontal() const { return axis == StackAxis::Horizontal; }
    // The same view of the other axis.
    AxisView Cross() const {
        return AxisView{horizontal() ? StackAxis::Vertical : StackAxis::Horizontal, scale};
    }
    int Length(const Rect& r) const { return horizontal() ? r.width() : r.height(); }
    int Start(const Rect& r) const { return horizontal() ? r.left : r.top; }
    int End(const Rect& r) const { return horizontal() ? r.right : r.bottom; }
    // Of a device width and height, the one along the axis, in logical pixels.
    int Along(int width, int height) const { return L(horizontal() ? width : height); }
    // A device size a control estimated, along the axis.
    int Of(Size s) const { return Along(s.width, s.height); }

    int Fixed(const CControlUI& c) const { return Along(c.GetFixedWidth(), c.GetFixedHeight()); }
    int Min(const CControlUI& c) const { return Along(c.GetMinWidth(), c.GetMinHeight()); }
    int Max(const CControlUI& c) const { return Along(c.GetMaxWidth(), c.GetMaxHeight()); }
    int Cap(const CControlUI& c) const { return Fixed(c) > 0 ? Fixed(c) : Max(c); }

    int PadBefore(const Rect& p) const { return Along(p.left, p.top); }
    int PadAfter(const Rect& p) const { return Along(p.right, p.bottom); }

    Size MakeSize(int main, int cross) const {
        return horizontal() ? Size{main, cross} : Size{cross, main};
    }
    Rect MakeRect(int main, int cross, int length, int crossLength) const {
        return horizontal() ? Rect::fromSize(main, cross, length, crossLength)
                            : Rect::fromSize(cross, main, crossLength, length);
    }
};

std::vector<CControlUI*> ChildrenInLine(const std::vector<std::unique_ptr<CControlUI>>& items) {
    std::vector<CControlUI*> taking;
    for (const auto& item : items) {
        if (item->IsVisible() && !item->IsFloat()) {
            taking.push_back(item.get());
        }
    }
    return taking;
}

struct Estimate {
    // Per child along the axis; 0 marks a flexible child.
    std::vector<int> sizes;
    int fixedTotal = 0;
    int flexibleCount = 0;
};

// Children that have a size take it; the others share what is left.
Estimate EstimateSizes(const std::vector<CControlUI*>& taking, const AxisView& a, int length,
                       int crossLength, int gaps, bool estimateAll) {
    Estimate e;
    e.sizes.resize(taking.size());
    e.fixedTotal = gaps;
    for (std::size_t i = 0; i < taking.size(); ++i) {
        CControlUI& child = *taking[i];
        const Rect& pad = child.GetPadding();
        const AxisView across = a.Cross();
        const Size available =
            a.MakeSize(std::min(length, a.Cap(child)),
                       std::min(crossLength - across.PadBefore(pad) - across.PadAfter(pad),
                                across.Cap(child)));
        const bool asked = estimateAll || a.Fixed(child) != 0;
        const int size = asked ? a.Of(child.EstimateSize(a.ToDevice(available))) : 0;
        if (size == 0) {
            ++e.flexibleCount;
        } else {
            e.sizes[i] = std::clamp(size, a.Min(child), a.Max(child));
            e.fixedTotal += e.sizes[i];
        }
        e.fixedTotal += a.PadBefore(pad) + a.PadAfter(pad);
    }
    return e;
}

// Where a child starts across the axis, and its length there.
std::pair<int, int> PlaceAcross(const AxisView& a, const Rect& content, CControlUI& child,
                                CrossPlacement placement) {
    const Rect& pad = child.GetPadding();
    const AxisView across = a.Cross();
    const int crossLength = across.Length(content);
    const int crossPads = across.PadBefore(pad) + across.PadAfter(pad);
    const int cross =
        std::max(std::min(across.Cap(child), crossLength - crossPads), across.Min(child));
    int crossAt = across.Start(content) + across.PadBefore(pad);
    if (placement == CrossPlacement::Center) {
        crossAt = across.Start(content) + crossLength / 2 - cross / 2;
    } else if (placement == CrossPlacement::End) {
        crossAt = across.End(content) - across.PadAfter(pad) - cross;
    }
    return {crossAt, cross};
}

}  // namespace

void ArrangeInLine(const std::vector<std::unique_ptr<CControlUI>>& items, const Rect& deviceContent,
                   int deviceChildPadding, StackAxis axis, CrossPlacement placement,
                   bool estimateAll) {
    const double scale = GetDisplayScale();
    const AxisView a{axis, scale};
    const Rect content = LogicalRect(deviceContent, scale);
    const int childPadding = a.L(deviceChildPadding);
    const int length = a.Length(content);

    const std::vector<CControlUI*> taking = ChildrenInLine(items);
    const int gaps = taking.empty() ? 0 : childPadding * static_cast<int>(taking.size() - 1);
    const Estimate estimate =
        EstimateSizes(taking, a, length, a.Cross().Length(content), gaps, estimateAll);
    const int flexibleCount = estimate.flexibleCount;
    const int share =
        flexibleCount > 0 ? std::max(0, (length - estimate.fixedTotal) / flexibleCount) : 0;

    // What the children still to come need (sizes, paddings and the gaps
    // between them), kept free by the last flexible child.
    int fixedAfter = estimate.fixedTotal;
    int position = a.Start(content);
    int remaining = length;
    int flexibleSeen = 0;
    for (std::size_t i = 0; i < taking.size(); ++i) {
        CControlUI& child = *taking[i];
        const Rect& pad = child.GetPadding();
        remaining -= a.PadBefore(pad);
        fixedAfter -= a.PadBefore(pad) + a.PadAfter(pad) + (i > 0 ? childPadding : 0);
        int size = estimate.sizes[i];
        if (size == 0) {
            ++flexibleSeen;
            size = flexibleSeen == flexibleCount
                       ? std::max(0, remaining - a.PadAfter(pad) - fixedAfter)
                       : share;
            size = std::clamp(size, a.Min(child), a.Max(child));
        } else {
            fixedAfter -= size;
        }
        const auto [crossAt, cross] = PlaceAcross(a, content, child, placement);
        child.SetPos(
            ScaleRect(a.MakeRect(position + a.PadBefore(pad), crossAt, size, cross), scale), false);
        position += size + a.PadBefore(pad) + a.PadAfter(pad) + childPadding;
        remaining -= size + a.PadAfter(pad) + childPadding;
    }
}

}  // namespace SkinUI
