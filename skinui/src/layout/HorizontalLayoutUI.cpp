#include "skinui/HorizontalLayoutUI.h"

#include <algorithm>

namespace SkinUI {

std::wstring_view CHorizontalLayoutUI::GetClass() const {
    return L"HorizontalLayout";
}

void* CHorizontalLayoutUI::GetInterface(std::wstring_view name) {
    return name == L"HorizontalLayout" ? this : CContainerUI::GetInterface(name);
}

namespace {

int HeightCap(const CControlUI& c) {
    return c.GetFixedHeight() > 0 ? c.GetFixedHeight() : c.GetMaxHeight();
}
int WidthCap(const CControlUI& c) {
    return c.GetFixedWidth() > 0 ? c.GetFixedWidth() : c.GetMaxWidth();
}

}  // namespace

void CHorizontalLayoutUI::SetPos(Rect rc, bool needInvalidate) {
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
        const Size available{std::min(width, WidthCap(child)),
                             std::min(height - pad.top - pad.bottom, HeightCap(child))};
        // A child without a fixed width shares the free width unestimated.
        const int h = child.GetFixedWidth() == 0 ? 0 : child.EstimateSize(available).width;
        if (h == 0) {
            ++flexibleCount;
        } else {
            estimated[i] = std::clamp(h, child.GetMinWidth(), child.GetMaxWidth());
            fixedTotal += estimated[i];
        }
        fixedTotal += pad.left + pad.right;
    }
    if (!taking.empty()) {
        fixedTotal += m_iChildPadding * static_cast<int>(taking.size() - 1);
    }
    const int share = flexibleCount > 0 ? std::max(0, (width - fixedTotal) / flexibleCount) : 0;

    // What the children still to come need (fixed sizes, paddings and the
    // gaps between them), kept free by the last flexible child.
    int fixedAfter = 0;
    for (std::size_t i = 0; i < taking.size(); ++i) {
        const Rect& pad = taking[i]->GetPadding();
        fixedAfter += estimated[i] + pad.left + pad.right;
    }
    if (!taking.empty()) {
        fixedAfter += m_iChildPadding * static_cast<int>(taking.size() - 1);
    }
    int x = content.left;
    int remaining = width;
    int flexibleSeen = 0;
    for (std::size_t i = 0; i < taking.size(); ++i) {
        CControlUI& child = *taking[i];
        const Rect& pad = child.GetPadding();
        remaining -= pad.left;
        fixedAfter -= pad.left + pad.right + (i > 0 ? m_iChildPadding : 0);
        int w = 0;
        if (estimated[i] == 0) {
            ++flexibleSeen;
            w = flexibleSeen == flexibleCount ? std::max(0, remaining - pad.right - fixedAfter)
                                              : share;
            w = std::clamp(w, child.GetMinWidth(), child.GetMaxWidth());
        } else {
            w = estimated[i];
            fixedAfter -= estimated[i];
        }
        int h = std::min(HeightCap(child), height - pad.top - pad.bottom);
        h = std::max(h, child.GetMinHeight());
        int y = content.top + pad.top;
        if (m_iChildVAlign == ChildVAlign::Center) {
            y = content.top + height / 2 - h / 2;
        } else if (m_iChildVAlign == ChildVAlign::Bottom) {
            y = content.bottom - pad.bottom - h;
        }
        child.SetPos(Rect::fromSize(x + pad.left, y, w, h), false);
        x += w + pad.right + pad.left + m_iChildPadding;
        remaining -= w + pad.right + m_iChildPadding;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemAt(i)->IsFloat()) {
            SetFloatPos(i);
        }
    }
}

}  // namespace SkinUI
