/*
 * Keeps a set of integer pixels as a list of horizontal bands sorted by y. Each band covers the
 * rows [top, bottom) and holds sorted, disjoint x-spans [left, right). Every set operation goes
 * through combine. It cuts both regions at the union of their band edges, looks up each input's
 * spans at the top of each slice, and merges them with CombineSpans using the Keep truth table.
 * appendBand drops empty bands and joins a band to the previous one when they touch and have equal
 * spans, which keeps results compact. Queries use SpansAt and Covers, linear scans that stop early
 * because of the sort order.
 */
#include "platform/ui/Region.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace platform::ui {

namespace {

using Spans = std::vector<Region::Span>;

// Truth table for one elementary slice, given whether it lies in a and in b. For example, Diff
// keeps a slice only when it is in a and not in b. An op value not listed yields false.
bool Keep(RegionOp op, bool inA, bool inB) {
    switch (op) {
        case RegionOp::And:
            return inA && inB;
        case RegionOp::Or:
            return inA || inB;
        case RegionOp::Xor:
            return inA != inB;
        case RegionOp::Diff:
            return inA && !inB;
        case RegionOp::Copy:
            return inA;
    }
    return false;
}

// Half-open test. With spans {0,5},{8,10}, x=5 is false because right is exclusive, and x=6 stops
// at {8,10} since sorted spans cannot cover it later.
bool Covers(const Spans& spans, int x) {
    for (const auto& s : spans) {
        if (x >= s.left && x < s.right) {
            return true;
        }
        if (s.left > x) {
            break;
        }
    }
    return false;
}

// Cuts the x axis at every edge of both inputs, so each interval between neighbouring edges lies
// wholly inside or wholly outside every span, and testing its left edge x0 decides it all.
// Example: a={0,10}, b={5,15} with Xor gives edges 0,5,10,15, keeps [0,5) and [10,15) and drops
// [5,10).
Spans CombineSpans(const Spans& a, const Spans& b, RegionOp op) {
    std::vector<int> edges;
    edges.reserve((a.size() + b.size()) * 2);
    for (const auto& s : a) {
        edges.push_back(s.left);
        edges.push_back(s.right);
    }
    for (const auto& s : b) {
        edges.push_back(s.left);
        edges.push_back(s.right);
    }
    std::sort(edges.begin(), edges.end());
    // Duplicate edges are removed so no zero-width interval is tested or emitted.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    Spans out;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        int x0 = edges[i];
        int x1 = edges[i + 1];
        if (!Keep(op, Covers(a, x0), Covers(b, x0))) {
            continue;
        }
        // Kept intervals that touch are joined so output spans are maximal; Or of {0,5} and {5,9}
        // gives edges 0,5,9 and the single span {0,9}.
        if (!out.empty() && out.back().right == x0) {
            out.back().right = x1;
        } else {
            out.push_back({x0, x1});
        }
    }
    return out;
}

// Returns a pointer into bands, usable only while the region is unchanged; nullptr when y falls in
// a gap, above or below.
const Spans* SpansAt(const std::vector<Region::Band>& bands, int y) {
    for (const auto& b : bands) {
        if (y >= b.top && y < b.bottom) {
            return &b.spans;
        }
        if (b.top > y) {
            break;
        }
    }
    return nullptr;
}

}  // namespace

// Callers must append bands in increasing y order; nothing here sorts them.
void Region::appendBand(int top, int bottom, std::vector<Span> spans) {
    if (spans.empty() || bottom <= top) {
        return;
    }
    if (!bands_.empty() && bands_.back().bottom == top && bands_.back().spans == spans) {
        bands_.back().bottom = bottom;
        return;
    }
    bands_.push_back(Band{top, bottom, std::move(spans)});
}

// An empty rectangle gives an empty region.
Region Region::fromRect(const Rect& rect) {
    Region r;
    if (!rect.isEmpty()) {
        r.appendBand(rect.top, rect.bottom, {Span{rect.left, rect.right}});
    }
    return r;
}

Region Region::roundRect(const Rect& rect, int ellipseWidth, int ellipseHeight) {
    // The covered pixels: the rectangle less its right column and bottom row.
    const int width = rect.width() - 1;
    const int height = rect.height() - 1;
    Region r;
    if (width <= 0 || height <= 0) {
        return r;
    }
    // Corners can be no larger than the covered area; below 2 pixels in either direction the shape
    // is a plain rectangle.
    ellipseWidth = std::clamp(ellipseWidth, 0, width);
    ellipseHeight = std::clamp(ellipseHeight, 0, height);
    if (ellipseWidth < 2 || ellipseHeight < 2) {
        return fromRect(Rect::fromSize(rect.left, rect.top, width, height));
    }
    const double a = ellipseWidth / 2.0;
    const double b = ellipseHeight / 2.0;
    for (int j = 0; j < height; ++j) {
        double centre = j + 0.5;
        double dy = 0;
        if (centre < b) {
            dy = b - centre;
        } else if (centre > height - b) {
            dy = centre - (height - b);
        }
        int inset = 0;
        if (dy > 0) {
            double t = dy / b;
            double reach = a * std::sqrt(std::max(0.0, 1.0 - t * t));
            // First column whose centre lies inside the corner ellipse.
            inset = static_cast<int>(std::ceil(a - reach - 0.5));
            inset = std::max(inset, 0);
        }
        // Skips rows where the two insets meet or cross, which would leave no pixel.
        if (inset * 2 >= width) {
            continue;
        }
        r.appendBand(rect.top + j, rect.top + j + 1,
                     {Span{rect.left + inset, rect.left + width - inset}});
    }
    return r;
}

// Each rectangle is united one at a time; empty rectangles contribute nothing.
Region Region::fromRects(const std::vector<Rect>& rects) {
    Region r;
    for (const auto& rect : rects) {
        r.unite(fromRect(rect));
    }
    return r;
}

// Copy returns a unchanged. Between consecutive y edges neither input changes, so the spans found
// at y0 hold for the whole slice. An input with no band there counts as having no spans (kNone),
// and slices with nothing kept are dropped by appendBand.
Region Region::combine(const Region& a, const Region& b, RegionOp op) {
    if (op == RegionOp::Copy) {
        return a;
    }
    std::vector<int> edges;
    for (const auto& band : a.bands_) {
        edges.push_back(band.top);
        edges.push_back(band.bottom);
    }
    for (const auto& band : b.bands_) {
        edges.push_back(band.top);
        edges.push_back(band.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    Region out;
    static const Spans kNone;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        int y0 = edges[i];
        int y1 = edges[i + 1];
        const Spans* sa = SpansAt(a.bands_, y0);
        const Spans* sb = SpansAt(b.bands_, y0);
        out.appendBand(y0, y1, CombineSpans(sa ? *sa : kNone, sb ? *sb : kNone, op));
    }
    return out;
}

Region& Region::unite(const Region& other) {
    *this = combine(*this, other, RegionOp::Or);
    return *this;
}

Region& Region::intersect(const Region& other) {
    *this = combine(*this, other, RegionOp::And);
    return *this;
}

Region& Region::subtract(const Region& other) {
    *this = combine(*this, other, RegionOp::Diff);
    return *this;
}

// Applies the same shift to every band and span, so their order is kept.
void Region::offset(int dx, int dy) {
    for (auto& band : bands_) {
        band.top += dy;
        band.bottom += dy;
        for (auto& s : band.spans) {
            s.left += dx;
            s.right += dx;
        }
    }
}

// Simple means exactly one band with one span, a single rectangle; this relies on appendBand
// having merged equal rows.
RegionKind Region::kind() const {
    if (bands_.empty()) {
        return RegionKind::Empty;
    }
    if (bands_.size() == 1 && bands_[0].spans.size() == 1) {
        return RegionKind::Simple;
    }
    return RegionKind::Complex;
}

bool Region::contains(Point p) const {
    const Spans* spans = SpansAt(bands_, p.y);
    return spans != nullptr && Covers(*spans, p.x);
}

// Builds the whole intersection only to test whether it is empty.
bool Region::intersects(const Rect& rect) const {
    return !combine(*this, fromRect(rect), RegionOp::And).isEmpty();
}

// Top and bottom come from the first and last band because bands are sorted. Left and right need a
// scan of every band's first and last span, which exist because appendBand never stores an empty
// span list.
Rect Region::bounds() const {
    if (bands_.empty()) {
        return Rect{};
    }
    Rect r{bands_.front().spans.front().left, bands_.front().top, bands_.front().spans.back().right,
           bands_.back().bottom};
    for (const auto& band : bands_) {
        r.left = std::min(r.left, band.spans.front().left);
        r.right = std::max(r.right, band.spans.back().right);
    }
    return r;
}

std::vector<Region::Span> Region::rowSpans(int y) const {
    const Spans* spans = SpansAt(bands_, y);
    return spans ? *spans : Spans{};
}

// last is inclusive (right - 1); first and last are left untouched when false is returned.
bool Region::rowExtent(int y, int& first, int& last) const {
    const Spans* spans = SpansAt(bands_, y);
    if (spans == nullptr || spans->empty()) {
        return false;
    }
    first = spans->front().left;
    last = spans->back().right - 1;
    return true;
}

// One rectangle per span, in band order and then left to right.
std::vector<Rect> Region::rects() const {
    std::vector<Rect> out;
    for (const auto& band : bands_) {
        for (const auto& s : band.spans) {
            out.push_back(Rect{s.left, band.top, s.right, band.bottom});
        }
    }
    return out;
}

}  // namespace platform::ui
