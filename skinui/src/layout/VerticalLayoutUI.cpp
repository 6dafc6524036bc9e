#include "skinui/VerticalLayoutUI.h"

#include <algorithm>

namespace SkinUI {

std::wstring_view CVerticalLayoutUI::GetClass() const {
    return L"VerticalLayout";
}

void* CVerticalLayoutUI::GetInterface(std::wstring_view name) {
    return name == L"VerticalLayout" ? this : CContainerUI::GetInterface(name);
}

namespace {

int HeightCap(const CControlUI& c) {
    return c.GetFixedHeight() > 0 ? c.GetFixedHeight() : c.GetMaxHeight();
}
int WidthCap(const CControlUI& c) {
    return c.GetFixedWidth() > 0 ? c.GetFixedWidth() : c.GetMaxWidth();
}

}  // namespace

void CVerticalLayoutUI::SetPos(Rect rc, bool needInvalidate) {
    CControlUI::SetPos(rc, needInvalidate);
    const Rect content = ContentRect();
    const int width = content.width();
    const int height = content.height();

    std::vector<CControlUI*> taking;
    for (auto& item : m_items) {
        if (item->IsVisible() && !item->IsFloat()) {
            taking.push_back(item.get());
        }
    }
    std::vector<int> estimated(taking.size());
    int fixedTotal = 0;
    int flexibleCount = 0;
    for (std::size_t i = 0; i < taking.size(); ++i) {
        CControlUI& child = *taking[i];
        const Rect& pad = child.GetPadding();
        const Size available{std::min(width - pad.left - pad.right, WidthCap(child)),
                             std::min(height, HeightCap(child))};
        const int h = child.EstimateSize(available).height;
        if (h == 0) {
            ++flexibleCount;
        } else {
            estimated[i] = std::clamp(h, child.GetMinHeight(), child.GetMaxHeight());
            fixedTotal += estimated[i];
        }
        fixedTotal += pad.top + pad.bottom;
    }
    if (!taking.empty()) {
        fixedTotal += m_iChildPadding * static_cast<int>(taking.size() - 1);
    }
    const int share = flexibleCount > 0 ? std::max(0, (height - fixedTotal) / flexibleCount) : 0;

    // What the children still to come need (fixed sizes, paddings and the
    // gaps between them), kept free by the last flexible child.
    int fixedAfter = 0;
    for (std::size_t i = 0; i < taking.size(); ++i) {
        const Rect& pad = taking[i]->GetPadding();
        fixedAfter += estimated[i] + pad.top + pad.bottom;
    }
    if (!taking.empty()) {
        fixedAfter += m_iChildPadding * static_cast<int>(taking.size() - 1);
    }
    int y = content.top;
    int remaining = height;
    int flexibleSeen = 0;
    for (std::size_t i = 0; i < taking.size(); ++i) {
        CControlUI& child = *taking[i];
        const Rect& pad = child.GetPadding();
        remaining -= pad.top;
        fixedAfter -= pad.top + pad.bottom + (i > 0 ? m_iChildPadding : 0);
        int h = 0;
        if (estimated[i] == 0) {
            ++flexibleSeen;
            h = flexibleSeen == flexibleCount ? std::max(0, remaining - pad.bottom - fixedAfter)
                                              : share;
            h = std::clamp(h, child.GetMinHeight(), child.GetMaxHeight());
        } else {
            h = estimated[i];
            fixedAfter -= estimated[i];
        }
        int w = std::min(WidthCap(child), width - pad.left - pad.right);
        w = std::max(w, child.GetMinWidth());
        int x = content.left + pad.left;
        if (m_iChildAlign == ChildAlign::Center) {
            x = content.left + width / 2 - w / 2;
        } else if (m_iChildAlign == ChildAlign::Right) {
            x = content.right - pad.right - w;
        }
        child.SetPos(Rect::fromSize(x, y + pad.top, w, h), false);
        y += h + pad.bottom + pad.top + m_iChildPadding;
        remaining -= h + pad.bottom + m_iChildPadding;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemAt(i)->IsFloat()) {
            SetFloatPos(i);
        }
    }
}

}  // namespace SkinUI
