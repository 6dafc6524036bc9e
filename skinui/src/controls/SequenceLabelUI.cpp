/*
 * A label that answers to the class and interface name SequenceLabel and otherwise defers to the
 * base label.
 */
#include "skinui/SequenceLabelUI.h"

namespace SkinUI {

std::wstring_view CSequenceLabelUI::GetClass() const {
    return L"SequenceLabel";
}

void* CSequenceLabelUI::GetInterface(std::wstring_view name) {
    return name == L"SequenceLabel" ? this : CLabelUI::GetInterface(name);
}

}  // namespace SkinUI
