/*
 * Stacks its children in a row through ArrangeInLine, turning its vertical child alignment into
 * the cross placement.
 */
#include "skinui/HorizontalLayoutUI.h"

#include "layout/LinearArrangement.h"

namespace SkinUI {

std::wstring_view CHorizontalLayoutUI::GetClass() const {
    return L"HorizontalLayout";
}

void* CHorizontalLayoutUI::GetInterface(std::wstring_view name) {
    return name == L"HorizontalLayout" ? this : CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(Rect rc, bool needInvalidate) {
    // Calls the base control's SetPos, not the container's, so children are not first given the
    // whole content rectangle. Floats are placed after the line.
    CControlUI::SetPos(rc, needInvalidate);
    const CrossPlacement placement = m_iChildVAlign == ChildVAlign::Center ? CrossPlacement::Center
                                     : m_iChildVAlign == ChildVAlign::Bottom
                                         ? CrossPlacement::End
                                         : CrossPlacement::Start;
    // A child without a fixed width shares the free width unestimated.
    ArrangeInLine(m_items, ContentRect(), m_iChildPadding, StackAxis::Horizontal, placement, false);
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemAt(i)->IsFloat()) {
            SetFloatPos(i);
        }
    }
}

}  // namespace SkinUI
