#pragma once
// A label that plays numbered pictures as its background, one per step.
// The window's timer (key 2100) drives the frames; destroying the label
// stops it.
#include "skinui/LabelUI.h"
#include "skinui/SequenceControl.h"

namespace SkinUI {

class CSequenceLabelUI : public SequenceControl<CLabelUI> {
public:
    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
};

}  // namespace SkinUI
