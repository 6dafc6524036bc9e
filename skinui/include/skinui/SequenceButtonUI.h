#pragma once
// A button that plays numbered pictures as its background, one per step;
// while pushed its text may move inside a padding of its own. The window's
// timer (key 2100) drives the frames; destroying the button stops it.
#include "skinui/ButtonUI.h"
#include "skinui/SequenceControl.h"

namespace SkinUI {

class CSequenceButtonUI : public SequenceControl<CButtonUI> {
public:
    // A button steps every 60 ms and turns back at either end.
    CSequenceButtonUI();

    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void PaintText(DeviceContext& dc) override;

    const Rect& GetPushedTextPadding() const { return m_rcPushedTextPadding; }
    void SetPushedTextPadding(const Rect& padding);

private:
    Rect m_rcPushedTextPadding;
};

}  // namespace SkinUI
