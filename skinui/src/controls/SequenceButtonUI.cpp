#include "skinui/SequenceButtonUI.h"

#include "skinui/WindowUIManager.h"

namespace SkinUI {

CSequenceButtonUI::CSequenceButtonUI() {
    m_sequence.uSpan = 60;
    m_sequence.bRound = true;
}

std::wstring_view CSequenceButtonUI::GetClass() const {
    return L"SequenceButton";
}

void* CSequenceButtonUI::GetInterface(std::wstring_view name) {
    return name == L"SequenceButton" ? this : CButtonUI::GetInterface(name);
}

void CSequenceButtonUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (!m_sequence.SetAttribute(name, value)) {
        CButtonUI::SetAttribute(name, value);
    }
}

void CSequenceButtonUI::SetPushedTextPadding(const Rect& padding) {
    m_rcPushedTextPadding = padding;
    Invalidate();
}

bool CSequenceButtonUI::ShowNextFrame() {
    const auto frame = m_sequence.Step();
    if (!frame) {
        return false;
    }
    SetBkImage(*frame);
    return true;
}

void CSequenceButtonUI::PaintText(DeviceContext& dc) {
    const Rect& p = m_rcPushedTextPadding;
    const bool moved = p.left != 0 || p.top != 0 || p.right != 0 || p.bottom != 0;
    if (!IsPushed() || !moved || m_sText.empty() || m_pManager == nullptr) {
        CButtonUI::PaintText(dc);
        return;
    }
    std::uint32_t color = ResolvedTextColor();
    if (IsHot() && m_dwHotTextColor != 0) {
        color = m_dwHotTextColor;
    }
    const Rect area{m_rcItem.left + p.left, m_rcItem.top + p.top, m_rcItem.right - p.right,
                    m_rcItem.bottom - p.bottom};
    PaintTextIn(dc, area, color);
}

CSequenceButtonUI::~CSequenceButtonUI() {
    if (m_pManager != nullptr) {
        m_pManager->KillTimer(this, kSequenceTimerId);
    }
}

void CSequenceButtonUI::StartSequence() {
    m_sequence.uCurrent = 0;
    if (m_pManager != nullptr) {
        m_pManager->SetTimer(this, kSequenceTimerId, m_sequence.uSpan);
    }
}

void CSequenceButtonUI::DoInit() {
    CButtonUI::DoInit();
    if (m_sequence.bAutoStart && m_pManager != nullptr) {
        m_pManager->SetTimer(this, kSequenceTimerId, m_sequence.uSpan);
    }
}

void CSequenceButtonUI::DoEvent(TEventMsg& event) {
    CButtonUI::DoEvent(event);
    if (event.Type != UIEVENT_TIMER || event.wParam != kSequenceTimerId ||
        m_sequence.sPattern.empty()) {
        return;
    }
    // A sequence without frames, at its end without looping, or with a
    // pattern that names no frame would otherwise tick for ever.
    if (!ShowNextFrame() && m_pManager != nullptr) {
        m_pManager->KillTimer(this, kSequenceTimerId);
    }
}

}  // namespace SkinUI
