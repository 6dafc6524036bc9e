/*
 * Shows one child page at a time. m_iCurSel is that page's index, or -1 when there is none, and
 * every other page is kept hidden. Adding, removing and selecting keep the index on the same page
 * and ask the parent for a new layout. SetPos places only the current page, inside the content
 * less the page's padding.
 */
#include "skinui/TabLayoutUI.h"

#include <algorithm>

#include "markup/AttributeValues.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

namespace {

// Walks up the parent chain from control. A null ancestor never matches.
bool IsInside(const CControlUI* control, const CControlUI* ancestor) {
    for (const CControlUI* c = control; c != nullptr; c = c->GetParent()) {
        if (c == ancestor) {
            return ancestor != nullptr;
        }
    }
    return false;
}

}  // namespace

std::wstring_view CTabLayoutUI::GetClass() const {
    return L"TabLayout";
}

void* CTabLayoutUI::GetInterface(std::wstring_view name) {
    return name == L"TabLayout" ? this : CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::AddAt(std::unique_ptr<CControlUI> control, int index) {
    if (!control) {
        return false;
    }
    // Taken before the move, which empties control.
    CControlUI* added = control.get();
    const int previous = m_iCurSel;
    if (!CContainerUI::AddAt(std::move(control), index)) {
        return false;
    }
    // The first visible page added while no page is current becomes current. Any other added page
    // is hidden.
    if (previous == -1 && added->IsVisible()) {
        m_iCurSel = index;
        return true;
    }
    added->SetVisible(false);
    // Example: with current page 2, an insert at 1 makes the current page 3.
    if (previous != -1 && index <= previous) {
        m_iCurSel = previous + 1;  // the current page moved one place on
    }
    return true;
}

bool CTabLayoutUI::RemoveAt(int index) {
    // Taken before the removal, while the indices still match.
    const bool wasCurrent = index == m_iCurSel;
    if (!CContainerUI::RemoveAt(index)) {
        return false;
    }
    // Removing the current page shows page 0, or leaves none. Removing an earlier page shifts the
    // index down: current 3 with page 1 removed gives 2.
    if (wasCurrent) {
        if (GetCount() > 0) {
            m_iCurSel = 0;
            GetItemAt(0)->SetVisible(true);
        } else {
            m_iCurSel = -1;
        }
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    NeedParentUpdate();
    return true;
}

void CTabLayoutUI::RemoveAll() {
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
    NeedParentUpdate();
}

bool CTabLayoutUI::SelectItem(int index, bool triggerEvent) {
    if (index < 0 || index >= GetCount()) {
        return false;
    }
    if (index == m_iCurSel) {
        return true;
    }
    const int previous = m_iCurSel;
    // Decided before the pages are hidden. With no current page, GetItemAt(-1) is null, so this is
    // false.
    const bool focusOnOldPage = m_pManager != nullptr && m_pManager->GetFocus() != nullptr &&
                                IsInside(m_pManager->GetFocus(), GetItemAt(previous));
    m_iCurSel = index;
    for (int i = 0; i < GetCount(); ++i) {
        GetItemAt(i)->SetVisible(i == index);
    }
    NeedParentUpdate();
    // The focus goes with the page: to the new page's first tab stop.
    if (focusOnOldPage && m_pManager->GetFocus() == nullptr) {
        m_pManager->SetFocus(m_pManager->FindFirstTabStop(GetItemAt(index)), false);
    }
    if (m_pManager != nullptr && triggerEvent) {
        // The notification carries the new index and the previous one, which is -1 if there was
        // none.
        m_pManager->SendNotify(this, L"tabselect", static_cast<std::uintptr_t>(index), previous);
    }
    return true;
}

void CTabLayoutUI::SetPos(Rect rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    const Rect content = ContentRect();
    // Only the current page is placed; the others keep their positions.
    CControlUI* page = GetItemAt(m_iCurSel);
    if (page == nullptr || !page->IsVisible()) {
        return;
    }
    const Rect& pad = page->GetPadding();
    const Rect area{content.left + pad.left, content.top + pad.top, content.right - pad.right,
                    content.bottom - pad.bottom};
    // An estimate of 0 in either direction fills the area. The size is then clamped to the page's
    // limits and anchored at the area's top-left.
    Size size = page->EstimateSize(area.size());
    if (size.width == 0) {
        size.width = std::max(0, area.width());
    }
    if (size.height == 0) {
        size.height = std::max(0, area.height());
    }
    size.width = std::clamp(size.width, page->GetMinWidth(), page->GetMaxWidth());
    size.height = std::clamp(size.height, page->GetMinHeight(), page->GetMaxHeight());
    page->SetPos(Rect::fromSize(area.left, area.top, size.width, size.height), false);
}

void CTabLayoutUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    // SelectItem ignores an index that is out of range.
    if (name == L"selectedid") {
        SelectItem(ParseInt(value));
        return;
    }
    CContainerUI::SetAttribute(name, value);
}

}  // namespace SkinUI
