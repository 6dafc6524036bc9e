#pragma once
// A control that shows text: colour, font, alignment, padding, single or
// several lines, an ellipsis at the end; its estimated size follows the
// text when no size is fixed.
#include "skinui/ControlUI.h"

namespace SkinUI {

// Room a single line of text gets above its font height, in logical pixels.
inline constexpr int kTextLeading = 8;

class CLabelUI : public CControlUI {
public:
    CLabelUI();

    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void SetText(std::wstring_view text) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    Size EstimateSize(Size available) override;
    void PaintText(DeviceContext& dc) override;

    void SetTextColor(std::uint32_t color);
    std::uint32_t GetTextColor() const { return m_dwTextColor; }
    void SetFont(int index);
    int GetFont() const { return m_iFont; }
    unsigned GetTextStyle() const { return m_uTextStyle; }
    const Rect& GetTextPadding() const { return m_rcTextPadding; }

protected:
    std::uint32_t m_dwTextColor = 0;
    std::uint32_t m_dwDisabledTextColor = 0;
    int m_iFont = -1;
    unsigned m_uTextStyle;
    Rect m_rcTextPadding;
    bool m_bShowHtml = false;
    Size m_cxyFixedLast;
    Size m_cxyEstimate;
    Size m_szAvailableLast;
    bool m_bNeedEstimateSize = true;
    // The text height measured for painting, kept while text, font, style
    // and width stay the same: repaints need no new measurement.
    struct PaintMeasure {
        std::wstring text;
        int font = -2;
        unsigned style = 0;
        int width = -1;
        int height = 0;
    } m_paintMeasure;
    // Text effects are kept for the markup but drawn as plain text.
    bool m_EnableEffect = false;
    bool m_bEnableLuminous = false;
    float m_fLuminousFuzzy = 3.0F;
    int m_gradientAngle = 0;
    bool m_bEnableStroke = false;
    bool m_bEnableShadow = false;
    int m_gradientLength = 0;
    Rect m_ShadowOffset;
    std::uint32_t m_dwTextColor1 = 0;
    std::uint32_t m_dwTextShadowColorA = 0;
    std::uint32_t m_dwTextShadowColorB = 0;
    std::uint32_t m_dwStrokeColor = 0;

    friend struct LabelAttributes;
};

}  // namespace SkinUI
