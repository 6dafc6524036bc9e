#include "skinui/SequenceLabelUI.h"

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

}  // namespace SkinUI
