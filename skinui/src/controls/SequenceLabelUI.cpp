#include "skinui/SequenceLabelUI.h"

namespace SkinUI {

std::wstring_view CSequenceLabelUI::GetClass() const {
    return L"SequenceLabel";
}

void* CSequenceLabelUI::GetInterface(std::wstring_view name) {
    return name == L"SequenceLabel" ? this : CLabelUI::GetInterface(name);
}

void CSequenceLabelUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (!m_player.Sequence().SetAttribute(name, value)) {
        CLabelUI::SetAttribute(name, value);
    }
}

void CSequenceLabelUI::DoInit() {
    CLabelUI::DoInit();
    m_player.StartIfAutomatic();
}

void CSequenceLabelUI::DoEvent(TEventMsg& event) {
    CLabelUI::DoEvent(event);
    m_player.OnEvent(event);
}

}  // namespace SkinUI
