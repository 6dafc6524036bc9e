/*
 * Computes nine-grid and tiling cells as pairs of destination and source rectangles for the
 * drawing code. Corner sizes on each side are first fitted so they never overlap. Four cut
 * positions per axis, in both destination and source, then define the cells. When picture and
 * display densities differ, sizes are converted with sourcePerDest before fitting, and tiles step
 * by the source size in destination pixels.
 */
#include "draw/NineGrid.h"

#include <algorithm>
#include <cmath>

namespace SkinUI {

using platform::ui::Rect;

namespace {

// Two corner sizes along one axis, shrunk in proportion so that together
// they fit `limit`.
void FitPair(int& first, int& second, int limit) {
    // Negative inputs count as zero.
    limit = std::max(0, limit);
    first = std::max(0, first);
    second = std::max(0, second);
    // The sum is taken in 64 bits so two large corners cannot overflow.
    const long long total = static_cast<long long>(first) + second;
    if (total <= limit) {
        return;
    }
    // Shrinks both in proportion and gives the remainder to the second. For example, corners 30
    // and 10 with limit 20 give 15 and 5.
    first = static_cast<int>(static_cast<long long>(limit) * first / total);
    second = limit - first;
}

}  // namespace

Rect FitCorners(const Rect& corners, const Rect& dest, const Rect& source) {
    Rect fitted = corners;
    // Each axis is fitted to the smaller of the destination and source extents.
    FitPair(fitted.left, fitted.right, std::min(dest.width(), source.width()));
    FitPair(fitted.top, fitted.bottom, std::min(dest.height(), source.height()));
    return fitted;
}

std::vector<GridCell> NineGridCells(const Rect& dest, const Rect& source, const Rect& corners,
                                    bool hole) {
    return NineGridCells(dest, source, corners, corners, 1.0, hole);
}

std::vector<GridCell> NineGridCells(const Rect& dest, const Rect& source, const Rect& destCorners,
                                    const Rect& sourceCorners, double sourcePerDest, bool hole) {
    const auto across = [](int length, double factor) {
        return static_cast<int>(std::lround(length * factor));
    };
    // These are the source's extent in destination pixels and the destination's extent in source
    // pixels, so each corner set is fitted against both sides in its own units.
    const Rect sourceInDest = Rect::fromSize(0, 0, across(source.width(), 1.0 / sourcePerDest),
                                             across(source.height(), 1.0 / sourcePerDest));
    const Rect destInSource = Rect::fromSize(0, 0, across(dest.width(), sourcePerDest),
                                             across(dest.height(), sourcePerDest));
    const Rect c = FitCorners(destCorners, dest, sourceInDest);
    const Rect k = FitCorners(sourceCorners, destInSource, source);
    // The cut positions are the outer edges and the inner lines of the corners.
    const int dx[4] = {dest.left, dest.left + c.left, dest.right - c.right, dest.right};
    const int dy[4] = {dest.top, dest.top + c.top, dest.bottom - c.bottom, dest.bottom};
    const int sx[4] = {source.left, source.left + k.left, source.right - k.right, source.right};
    const int sy[4] = {source.top, source.top + k.top, source.bottom - k.bottom, source.bottom};
    std::vector<GridCell> cells;
    const auto add = [&](int col, int row) {
        GridCell cell{Rect{dx[col], dy[row], dx[col + 1], dy[row + 1]},
                      Rect{sx[col], sy[row], sx[col + 1], sy[row + 1]}, col == 1 && row == 1};
        // Cells that are empty on either side, such as those behind a zero corner, are left out.
        if (!cell.dest.isEmpty() && !cell.source.isEmpty()) {
            cells.push_back(cell);
        }
    };
    // The middle cell comes first, then the other eight in row order; a hole leaves the middle
    // out.
    if (!hole) {
        add(1, 1);
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (col != 1 || row != 1) {
                add(col, row);
            }
        }
    }
    return cells;
}

std::vector<GridCell> TileCells(const Rect& dest, const Rect& source, bool tiledX, bool tiledY,
                                double sourcePerDest) {
    std::vector<GridCell> tiles;
    const auto across = [sourcePerDest](int length) {
        return static_cast<int>(std::lround(length / sourcePerDest));
    };
    const auto back = [sourcePerDest](int length) {
        return static_cast<int>(std::lround(length * sourcePerDest));
    };
    // A tile covers the whole source, in destination pixels.
    const int stepX = tiledX ? across(source.width()) : dest.width();
    // An untiled direction steps over the whole destination, so it stretches in one piece.
    const int stepY = tiledY ? across(source.height()) : dest.height();
    if (dest.isEmpty() || source.isEmpty() || stepX <= 0 || stepY <= 0) {
        return tiles;  // a tile of no size would never advance
    }
    for (int y = dest.top; y < dest.bottom; y += stepY) {
        const int h = std::min(stepY, dest.bottom - y);
        // The last partial tile takes the matching share of the source, capped at the source's
        // size. For example, 10 destination pixels at sourcePerDest 2 take 20 source pixels.
        const int sh = tiledY ? std::min(source.height(), back(h)) : source.height();
        for (int x = dest.left; x < dest.right; x += stepX) {
            const int w = std::min(stepX, dest.right - x);
            const int sw = tiledX ? std::min(source.width(), back(w)) : source.width();
            tiles.push_back(GridCell{Rect::fromSize(x, y, w, h),
                                     Rect::fromSize(source.left, source.top, sw, sh), true});
        }
    }
    return tiles;
}

}  // namespace SkinUI
