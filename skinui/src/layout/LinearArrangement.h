#pragma once
// The arrangement shared by the two stacking layouts, written once for
// either axis: "main" is the axis the children are stacked along, "cross"
// the other one.
#include <memory>
#include <vector>

#include "skinui/ControlUI.h"
#include "skinui/LinearLayout.h"

namespace SkinUI {

// Where a child shorter than the content sits on the cross axis.
enum class CrossPlacement { Start, Center, End };

// Places the visible, non-floating children inside `content`: children with
// a size take it (clamped to their limits), the others share what is left,
// the last of them taking the remainder so the line is filled exactly.
// `estimateAll`: ask every child for its size, not only those with a fixed
// main-axis size. `content` and `childPadding` are device pixels; the line
// is arranged in logical pixels and each child's edges are scaled once.
void ArrangeInLine(const std::vector<std::unique_ptr<CControlUI>>& items, const Rect& content,
                   int childPadding, StackAxis axis, CrossPlacement placement, bool estimateAll);

}  // namespace SkinUI
