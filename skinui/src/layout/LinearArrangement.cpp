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
    int Length(const Rect& r) const { return horizontal() ? r.width() : r.height(); }
    int CrossLength(const Rect& r) const { return horizontal() ? r.height() : r.width(); }
    int Start(const Rect& r) const { return horizontal() ? r.left : r.top; }
    int CrossStart(const Rect& r) const { return horizontal() ? r.top : r.left; }
    int CrossEnd(const Rect& r) const { return horizontal() ? r.bottom : r.right; }
    // A device size a control estimated, along the axis.
    int Of(Size s) const { return L(horizontal() ? s.width : s.height); }

    int Fixed(const CControlUI& c) const {
        return L(horizontal() ? c.GetFixedWidth() : c.GetFixedHeight());
    }
    int Min(const CControlUI& c) const {
        return L(horizontal() ? c.GetMinWidth() : c.GetMinHeight());
    }
    int Max(const CControlUI& c) const {
        return L(horizontal() ? c.GetMaxWidth() : c.GetMaxHeight());
    }
    int CrossFixed(const CControlUI& c) const {
        return L(horizontal() ? c.GetFixedHeight() : c.GetFixedWidth());
    }
    int CrossMin(const CControlUI& c) const {
        return L(horizontal() ? c.GetMinHeight() : c.GetMinWidth());
    }
    int CrossMax(const CControlUI& c) const {
        return L(horizontal() ? c.GetMaxHeight() : c.GetMaxWidth());
    }
    int Cap(const CControlUI& c) const { return Fixed(c) > 0 ? Fixed(c) : Max(c); }
    int CrossCap(const CControlUI& c) const {
        return CrossFixed(c) > 0 ? CrossFixed(c) : CrossMax(c);
    }

    int PadBefore(const Rect& p) const { return L(horizontal() ? p.left : p.top); }
    int PadAfter(const Rect& p) const { return L(horizontal() ? p.right : p.bottom); }
    int CrossPadBefore(const Rect& p) const { return L(horizontal() ? p.top : p.left); }
    int CrossPadAfter(const Rect& p) const { return L(horizontal() ? p.bottom : p.right); }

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
        const Size available =
            a.MakeSize(std::min(length, a.Cap(child)),
                       std::min(crossLength - a.CrossPadBefore(pad) - a.CrossPadAfter(pad),
                                a.CrossCap(child)));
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
    const int crossLength = a.CrossLength(content);
    const int crossPads = a.CrossPadBefore(pad) + a.CrossPadAfter(pad);
    const int cross =
        std::max(std::min(a.CrossCap(child), crossLength - crossPads), a.CrossMin(child));
    int crossAt = a.CrossStart(content) + a.CrossPadBefore(pad);
    if (placement == CrossPlacement::Center) {
        crossAt = a.CrossStart(content) + crossLength / 2 - cross / 2;
    } else if (placement == CrossPlacement::End) {
        crossAt = a.CrossEnd(content) - a.CrossPadAfter(pad) - cross;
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
        EstimateSizes(taking, a, length, a.CrossLength(content), gaps, estimateAll);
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
