#include "skinui/LinearLayout.h"

#include "layout/LinearArrangement.h"

namespace SkinUI {

namespace {

// Where a child shorter than the line sits across it: by the container's
// horizontal alignment in a column, its vertical one in a row.
CrossPlacement CrossPlacementOf(StackAxis axis, ChildAlign align, ChildVAlign valign) {
    if (axis == StackAxis::Horizontal) {
        return valign == ChildVAlign::Center   ? CrossPlacement::Center
               : valign == ChildVAlign::Bottom ? CrossPlacement::End
                                               : CrossPlacement::Start;
    }
    return align == ChildAlign::Center  ? CrossPlacement::Center
           : align == ChildAlign::Right ? CrossPlacement::End
                                        : CrossPlacement::Start;
}

}  // namespace

void* LinearLayout::GetInterface(std::wstring_view name) {
    return name == className_ ? this : CContainerUI::GetInterface(name);
}

void LinearLayout::SetPos(Rect rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    // In a row a child without a fixed width shares the free width
    // unestimated; a column asks every child for its height.
    const bool estimateAll = axis_ == StackAxis::Vertical;
    ArrangeInLine(m_items, ContentRect(), m_iChildPadding, axis_,
                  CrossPlacementOf(axis_, m_iChildAlign, m_iChildVAlign), estimateAll);
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemAt(i)->IsFloat()) {
            SetFloatPos(i);
        }
    }
}

}  // namespace SkinUI
