#include "skinui/SequenceLabelUI.h"

#include "skinui/WindowUIManager.h"

namespace SkinUI {

std::wstring_view CSequenceLabelUI::GetClass() const {
    return L"SequenceLabel";
}

void* CSequenceLabelUI::GetInterface(std::wstring_view name) {
    return name == L"SequenceLabel" ? this : CLabelUI::GetInterface(name);
}

void CSequenceLabelUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (!m_sequence.SetAttribute(name, value)) {
        CLabelUI::SetAttribute(name, value);
    }
}

bool CSequenceLabelUI::ShowNextFrame() {
    const auto frame = m_sequence.Step();
    if (!frame) {
        return false;
    }
    SetBkImage(*frame);
    return true;
}

CSequenceLabelUI::~CSequenceLabelUI() {
    if (m_pManager != nullptr) {
        m_pManager->KillTimer(this, kSequenceTimerId);
    }
}

void CSequenceLabelUI::StartSequence() {
    m_sequence.uCurrent = 0;
    if (m_pManager != nullptr) {
        m_pManager->SetTimer(this, kSequenceTimerId, m_sequence.uSpan);
    }
}

void CSequenceLabelUI::DoInit() {
    CLabelUI::DoInit();
    if (m_sequence.bAutoStart && m_pManager != nullptr) {
        m_pManager->SetTimer(this, kSequenceTimerId, m_sequence.uSpan);
    }
}

void CSequenceLabelUI::DoEvent(TEventMsg& event) {
    CLabelUI::DoEvent(event);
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
