// Regions: rounded rectangles as window regions take them, combining, and
// the rows the shadow reads.

#include <gtest/gtest.h>

#include "platform/ui/Region.h"

namespace {

using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Region;
using platform::ui::RegionKind;
using platform::ui::RegionOp;

// roundRect treats right and bottom as one past the region, so a 601 by 401 request yields bounds
// 0..600 by 0..400; the cut corners make the result Complex rather than a single rectangle.
TEST(RegionTest, RoundedRectangleGrownByOneCoversTheWindowExactly) {
    // Window code asks for (0, 0, w + 1, h + 1) to get a w x h region.
    Region r = Region::roundRect(Rect{0, 0, 601, 401}, 10, 10);
    EXPECT_EQ(r.bounds(), (Rect{0, 0, 600, 400}));
    EXPECT_EQ(r.kind(), RegionKind::Complex);
}

// One probe: the pixel tested, whether contains() must report it inside, and a label streamed out
// when the check fails.
struct CornerCase {
    Point point;
    bool inside;
    const char* what;
};

TEST(RegionTest, RoundedCornersCutTheCornerPixels) {
    // The region covers columns 0..99 and rows 0..49 with 10 by 10 corner curves, so the four
    // outermost pixels fall outside.
    Region r = Region::roundRect(Rect{0, 0, 101, 51}, 10, 10);
    // The near-corner cases pin where the arc cuts: on the top row x = 2 is out and x = 3 is in,
    // and (1, 1) counts as inside because its centre lies inside the arc; x = 100 and y = 50 are
    // the extra column and row of the request.
    const CornerCase kCases[] = {
        {{0, 0}, false, "top-left corner pixel"},
        {{99, 0}, false, "top-right corner pixel"},
        {{0, 49}, false, "bottom-left corner pixel"},
        {{99, 49}, false, "bottom-right corner pixel"},
        {{5, 0}, true, "top edge where the arc ends"},
        {{0, 5}, true, "left edge where the arc ends"},
        {{50, 25}, true, "centre"},
        {{100, 25}, false, "column past the right edge"},
        {{50, 50}, false, "row past the bottom edge"},
        {{2, 0}, false, "top row beside the corner"},
        {{3, 0}, true, "first covered pixel of the top row"},
        {{0, 2}, false, "left column beside the corner"},
        {{1, 1}, true, "pixel whose centre lies inside the arc"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(r.contains(c.point), c.inside) << c.what;
    }
}

TEST(RegionTest, RowsOfARoundedRegionAreSymmetric) {
    // Asking for x 10..71 and y 20..61 gives columns 10..69 and rows 20..59, with 16 by 12
    // corners.
    Region r = Region::roundRect(Rect{10, 20, 71, 61}, 16, 12);
    for (int y = 20; y < 60; ++y) {
        int first = 0;
        int last = 0;
        ASSERT_TRUE(r.rowExtent(y, first, last)) << "row " << y;
        // Mirroring left to right means the gap from the left edge (10) to first equals the gap
        // from last to the last covered column (69).
        EXPECT_EQ(first - 10, 69 - last) << "row " << y << " is not mirrored left to right";
        int mirrorFirst = 0;
        int mirrorLast = 0;
        // Row y mirrors to 79 - y, so row 20 pairs with 59 and row 21 with 58.
        ASSERT_TRUE(r.rowExtent(20 + 59 - y, mirrorFirst, mirrorLast));
        EXPECT_EQ(first, mirrorFirst) << "row " << y << " is not mirrored top to bottom";
    }
    int first = 0;
    int last = 0;
    // rowExtent returns false for a row with no pixels; row 60 is the one-past row of the request.
    EXPECT_FALSE(r.rowExtent(60, first, last)) << "the bottom row of the rectangle is left out";
}

TEST(RegionTest, SmallCornerSizesGiveAPlainRectangle) {
    // Corners of 1 by 1 cut no pixel, so the region stays a Simple rectangle of 10 by 10.
    Region r = Region::roundRect(Rect{0, 0, 11, 11}, 1, 1);
    EXPECT_EQ(r.kind(), RegionKind::Simple);
    EXPECT_EQ(r.bounds(), (Rect{0, 0, 10, 10}));
    // A 1 by 1 request shrinks to zero area, so it is empty whatever the corner size.
    EXPECT_TRUE(Region::roundRect(Rect{0, 0, 1, 1}, 4, 4).isEmpty());
}

// Expected rectangles are compared in order against rects(), which lists horizontal bands top to
// bottom and left to right within a band.
struct CombineCase {
    RegionOp op;
    std::vector<Rect> expected;
};

TEST(RegionTest, CombiningTwoOverlappingRectangles) {
    Region a = Region::fromRect(Rect{0, 0, 10, 10});
    Region b = Region::fromRect(Rect{5, 5, 15, 15});
    // Squares 0..10 and 5..15 split into bands y 0..5 (only a), 5..10 (both) and 10..15 (only b);
    // Or merges the middle band into 0..15, Diff keeps only a's part, and Xor leaves the 5..10
    // square as a hole.
    const CombineCase kCases[] = {
        {RegionOp::And, {Rect{5, 5, 10, 10}}},
        {RegionOp::Or, {Rect{0, 0, 10, 5}, Rect{0, 5, 15, 10}, Rect{5, 10, 15, 15}}},
        {RegionOp::Diff, {Rect{0, 0, 10, 5}, Rect{0, 5, 5, 10}}},
        {RegionOp::Xor,
         {Rect{0, 0, 10, 5}, Rect{0, 5, 5, 10}, Rect{10, 5, 15, 10}, Rect{5, 10, 15, 15}}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Region::combine(a, b, c.op).rects(), c.expected)
            << "operation " << static_cast<int>(c.op);
    }
}

TEST(RegionTest, OffsetAndRowSpans) {
    // Two 3-wide blocks on rows 0 and 1; offset(10, 100) moves them to x 10..13 and 15..18 on rows
    // 100 and 101.
    Region r = Region::fromRects({Rect{0, 0, 3, 2}, Rect{5, 0, 8, 2}});
    r.offset(10, 100);
    // Row 101 is the second row, and spans are half-open, so {10, 13} covers x 10, 11 and 12.
    auto spans = r.rowSpans(101);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], (Region::Span{10, 13}));
    EXPECT_EQ(spans[1], (Region::Span{15, 18}));
    // Row 102 is the exclusive bottom edge, so it has no spans.
    EXPECT_TRUE(r.rowSpans(102).empty());
    EXPECT_EQ(r.bounds(), (Rect{10, 100, 18, 102}));
}

}  // namespace
