#pragma once
// A bar filled to its value: the fore picture is drawn into the filled part
// (left to right, or bottom to top when not horizontal).
#include "skinui/LabelUI.h"

namespace SkinUI {

class CProgressUI : public CLabelUI {
public:
    CProgressUI();

    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintStatusImage(DeviceContext& dc) override;

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool horizontal = true);
    int GetMinValue() const { return m_nMin; }
    void SetMinValue(int min);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int max);
    int GetValue() const { return m_nValue; }
    // Clamped to the range.
    void SetValue(int value);
    void SetForeImage(std::wstring_view image);
    // The filled part of a track `length` pixels long, 0..length.
    std::int64_t FilledLength(int length) const;
    // The unfilled part, measured from the maximum end.
    std::int64_t EmptyLength(int length) const;

protected:
    // A range with maximum ≤ minimum gets maximum = minimum + 1; the value
    // is clamped into it.
    void RepairRange();

    bool m_bHorizontal = true;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
    TImageDraw m_diFore;
};

}  // namespace SkinUI
