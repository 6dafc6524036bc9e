#pragma once
// An area of pixels: horizontal bands, each a sorted list of column spans.
// Used for window regions (rounded corners) and for clipping device contexts.
// A plain value type; any thread may use its own copies.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform::ui {

enum class RegionKind { Error = 0, Empty = 1, Simple = 2, Complex = 3 };
enum class RegionOp { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

class Region {
public:
    struct Span {
        int left = 0;
        int right = 0;  // exclusive
        friend bool operator==(const Span&, const Span&) = default;
    };
    struct Band {
        int top = 0;
        int bottom = 0;  // exclusive
        std::vector<Span> spans;
        friend bool operator==(const Band&, const Band&) = default;
    };

    Region() = default;
    static Region fromRect(const Rect& rect);
    // A rounded rectangle whose corners are quarters of an ellipse of the
    // given width and height. Like the system's rounded-rectangle regions it
    // covers the rectangle less its right column and bottom row, which is why
    // window code grows the rectangle by one pixel right and down.
    static Region roundRect(const Rect& rect, int ellipseWidth, int ellipseHeight);
    static Region fromRects(const std::vector<Rect>& rects);

    static Region combine(const Region& a, const Region& b, RegionOp op);
    Region& unite(const Region& other);
    Region& intersect(const Region& other);
    Region& subtract(const Region& other);
    void offset(int dx, int dy);

    bool isEmpty() const { return bands_.empty(); }
    RegionKind kind() const;
    bool contains(Point p) const;
    bool intersects(const Rect& rect) const;
    Rect bounds() const;
    // The column spans that row y covers, left to right.
    std::vector<Span> rowSpans(int y) const;
    // First and last covered column of row y; false when the row is empty.
    bool rowExtent(int y, int& first, int& last) const;
    // The area as disjoint rectangles, top to bottom, left to right.
    std::vector<Rect> rects() const;
    const std::vector<Band>& bands() const { return bands_; }

    friend bool operator==(const Region&, const Region&) = default;

private:
    void appendBand(int top, int bottom, std::vector<Span> spans);
    std::vector<Band> bands_;
};

}  // namespace platform::ui
