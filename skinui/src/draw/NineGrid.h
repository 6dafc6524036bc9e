#pragma once
// The cells of a nine-grid picture: pure arithmetic, no drawing.
#include <vector>

#include "platform/ui/Geometry.h"

namespace SkinUI {

struct GridCell {
    platform::ui::Rect dest;
    platform::ui::Rect source;
    bool middle = false;
};

// Corners cut to what both the destination and the source can hold, so no
// cell has a negative size.
platform::ui::Rect FitCorners(const platform::ui::Rect& corners, const platform::ui::Rect& dest,
                              const platform::ui::Rect& source);

// The nine cells (the middle first, unless `hole`), each present only when
// its sizes are positive.
std::vector<GridCell> NineGridCells(const platform::ui::Rect& dest,
                                    const platform::ui::Rect& source,
                                    const platform::ui::Rect& corners, bool hole);

// The same for a picture of another density than the destination: corners
// are given for each side, and `sourcePerDest` source pixels cover one
// destination pixel. Corners are cut to what both sides can hold.
std::vector<GridCell> NineGridCells(const platform::ui::Rect& dest,
                                    const platform::ui::Rect& source,
                                    const platform::ui::Rect& destCorners,
                                    const platform::ui::Rect& sourceCorners, double sourcePerDest,
                                    bool hole);

// Tiles of `source` over `dest` starting at its top-left, the last tile in
// each tiled direction cut to fit; a direction that is not tiled stretches.
// Nothing for an empty source or destination.
// `sourcePerDest` source pixels cover one destination pixel.
std::vector<GridCell> TileCells(const platform::ui::Rect& dest, const platform::ui::Rect& source,
                                bool tiledX, bool tiledY, double sourcePerDest = 1.0);

}  // namespace SkinUI
