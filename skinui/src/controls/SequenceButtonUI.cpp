/*
 * A button whose background is played by the sequence settings, which start with a span of 60 and
 * bRound on, and whose text can shift by a separate padding while it is pushed. In every other
 * case, text painting falls back to the plain button.
 */
#include "skinui/SequenceButtonUI.h"

namespace SkinUI {

CSequenceButtonUI::CSequenceButtonUI() {
    Sequence().uSpan = 60;
    Sequence().bRound = true;
}

std::wstring_view CSequenceButtonUI::GetClass() const {
    return L"SequenceButton";
}

void* CSequenceButtonUI::GetInterface(std::wstring_view name) {
    return name == L"SequenceButton" ? this : CButtonUI::GetInterface(name);
}

void CSequenceButtonUI::SetPushedTextPadding(const Rect& padding) {
    m_rcPushedTextPadding = padding;
    Invalidate();
}

void CSequenceButtonUI::PaintText(DeviceContext& dc) {
    const Rect& p = m_rcPushedTextPadding;
    // An all-zero padding means no shift, so the base painting is kept.
    const bool moved = p.left != 0 || p.top != 0 || p.right != 0 || p.bottom != 0;
    if (!IsPushed() || !moved || m_sText.empty() || m_pManager == nullptr) {
        CButtonUI::PaintText(dc);
        return;
    }
    std::uint32_t color = ResolvedTextColor();
    // A nonzero hot colour replaces the resolved colour while hovered; zero means it is unset.
    if (IsHot() && m_dwHotTextColor != 0) {
        color = m_dwHotTextColor;
    }
    // Each side of the padding moves that edge of the item inward. For example, item 0,0,100,30
    // with padding 2,2,0,0 gives 2,2,100,30.
    const Rect area{m_rcItem.left + p.left, m_rcItem.top + p.top, m_rcItem.right - p.right,
                    m_rcItem.bottom - p.bottom};
    PaintTextIn(dc, area, color);
}

}  // namespace SkinUI
