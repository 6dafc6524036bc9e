/*
 * Lays out a vertical stack. SetPos passes the rectangle to CControlUI::SetPos, lets ArrangeInLine
 * stack the items top to bottom inside the content rectangle with the child padding between them,
 * and then places each floating item separately with SetFloatPos.
 */
#include "skinui/VerticalLayoutUI.h"

#include "layout/LinearArrangement.h"

namespace SkinUI {

std::wstring_view CVerticalLayoutUI::GetClass() const {
    return L"VerticalLayout";
}

void* CVerticalLayoutUI::GetInterface(std::wstring_view name) {
    return name == L"VerticalLayout" ? this : CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(Rect rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    // Left, or any alignment other than Center and Right, places children at the start.
    const CrossPlacement placement = m_iChildAlign == ChildAlign::Center  ? CrossPlacement::Center
                                     : m_iChildAlign == ChildAlign::Right ? CrossPlacement::End
                                                                          : CrossPlacement::Start;
    ArrangeInLine(m_items, ContentRect(), m_iChildPadding, StackAxis::Vertical, placement, true);
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemAt(i)->IsFloat()) {
            SetFloatPos(i);
        }
    }
}

}  // namespace SkinUI
