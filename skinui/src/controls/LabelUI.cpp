/*
 * Implements a text label. Markup attributes pass through the LabelAttributes table into style
 * bits, colours, padding and effect settings. EstimateSize measures the text to size the control,
 * and PaintText draws it, centring wrapped text vertically. m_bNeedEstimateSize is shared state:
 * handlers that can change the measured size set it, and EstimateSize clears it after caching its
 * answer.
 */
#include "skinui/LabelUI.h"
#include "skinui/LogicalPixels.h"

#include <initializer_list>
#include <utility>

#include "controls/AttributeTable.h"
#include "draw/TextMeasure.h"
#include "markup/AttributeValues.h"
#include "platform/ui/Font.h"
#include "skinui/ControlLook.h"
#include "skinui/DrawEngine.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

namespace ui = platform::ui;

// The default style is one line, centred vertically.
CLabelUI::CLabelUI() : m_uTextStyle(ui::kTextVCenter | ui::kTextSingleLine) {}

std::wstring_view CLabelUI::GetClass() const {
    return L"Label";
}

void* CLabelUI::GetInterface(std::wstring_view name) {
    return name == L"Label" ? this : CControlUI::GetInterface(name);
}

void CLabelUI::SetText(std::wstring_view text) {
    // The comparison is made before the base call stores the new text, so setting equal text keeps
    // the cached estimate.
    if (m_sText != text) {
        m_bNeedEstimateSize = true;
    }
    CControlUI::SetText(text);
}

void CLabelUI::SetTextColor(std::uint32_t color) {
    // Colour does not affect size, so only a repaint is requested.
    m_dwTextColor = color;
    Invalidate();
}

void CLabelUI::SetFont(int index) {
    m_iFont = index;
    m_bNeedEstimateSize = true;
    Invalidate();
}

struct LabelAttributes {
    using L = CLabelUI;
    using V = std::wstring_view;

    // Each word of `words` that `v` contains puts its flag in place of the
    // others of `mask`: the last one found in the list wins.
    static void Align(L& l, V v, std::initializer_list<std::pair<V, unsigned>> words,
                      unsigned mask) {
        for (const auto& [word, flag] : words) {
            // This is a substring match. Example: align "right" clears the centre and right bits,
            // then sets right.
            if (v.find(word) != V::npos) {
                l.m_uTextStyle = (l.m_uTextStyle & ~mask) | flag;
            }
        }
    }
    static void HorizontalAlign(L& l, V v) {
        Align(l, v,
              {{L"left", ui::kTextLeft}, {L"center", ui::kTextCenter}, {L"right", ui::kTextRight}},
              ui::kTextCenter | ui::kTextRight);
    }
    static void VerticalAlign(L& l, V v) {
        Align(
            l, v,
            {{L"top", ui::kTextTop}, {L"vcenter", ui::kTextVCenter}, {L"bottom", ui::kTextBottom}},
            ui::kTextVCenter | ui::kTextBottom);
    }
    static void Flag(L& l, unsigned flag, bool on) {
        l.m_uTextStyle = on ? (l.m_uTextStyle | flag) : (l.m_uTextStyle & ~flag);
        // Every style flag change marks the cached estimate stale.
        l.m_bNeedEstimateSize = true;
    }
    static void MultiLine(L& l, V v) {
        if (ParseBool(v)) {
            l.m_uTextStyle = (l.m_uTextStyle & ~ui::kTextSingleLine) | ui::kTextWordBreak;
        } else {
            // Turning multi-line off restores single-line but leaves any word-break bit in place.
            l.m_uTextStyle |= ui::kTextSingleLine;
        }
        l.m_bNeedEstimateSize = true;
    }
    static void Fuzzy(L& l, V v) {
        const float fuzzy = std::wcstof(std::wstring(v).c_str(), nullptr);
        // Values below 0.0001, including text that does not parse, keep the previous fuzziness.
        if (fuzzy >= 0.0001F) {
            l.m_fLuminousFuzzy = fuzzy;
        }
    }

    static constexpr AttributeEntry<L> kTable[] = {
        {L"align", &HorizontalAlign},
        {L"valign", &VerticalAlign},
        {L"endellipsis", [](L& l, V v) { Flag(l, ui::kTextEndEllipsis, ParseBool(v)); }},
        {L"font", [](L& l, V v) { l.SetFont(ParseInt(v)); }},
        {L"textcolor", [](L& l, V v) { l.SetTextColor(ParseColor(v)); }},
        {L"disabledtextcolor", [](L& l, V v) { l.m_dwDisabledTextColor = ParseColor(v); }},
        {L"textpadding",
         [](L& l, V v) {
             // Text padding is scaled to logical pixels, unlike shadowoffset, and it changes the
             // measured size.
             l.m_rcTextPadding = ScaleRect(ParseRect(v));
             l.m_bNeedEstimateSize = true;
         }},
        {L"multiline", &MultiLine},
        {L"showhtml", [](L& l, V v) { l.m_bShowHtml = ParseBool(v); }},
        {L"enabledeffect", [](L& l, V v) { l.m_EnableEffect = ParseBool(v); }},
        {L"enabledluminous", [](L& l, V v) { l.m_bEnableLuminous = ParseBool(v); }},
        {L"luminousfuzzy", &Fuzzy},
        {L"gradientangle", [](L& l, V v) { l.m_gradientAngle = ParseInt(v); }},
        {L"enabledstroke", [](L& l, V v) { l.m_bEnableStroke = ParseBool(v); }},
        {L"enabledshadow", [](L& l, V v) { l.m_bEnableShadow = ParseBool(v); }},
        {L"gradientlength", [](L& l, V v) { l.m_gradientLength = ParseInt(v); }},
        {L"shadowoffset", [](L& l, V v) { l.m_ShadowOffset = ParseRect(v); }},
        {L"textcolor1", [](L& l, V v) { l.m_dwTextColor1 = ParseColor(v); }},
        {L"textshadowcolora", [](L& l, V v) { l.m_dwTextShadowColorA = ParseColor(v); }},
        {L"textshadowcolorb", [](L& l, V v) { l.m_dwTextShadowColorB = ParseColor(v); }},
        {L"strokecolor", [](L& l, V v) { l.m_dwStrokeColor = ParseColor(v); }},
    };
};

void CLabelUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    // Names not found in the table fall through to the base control's attributes.
    if (!ApplyFromTable<CLabelUI>(LabelAttributes::kTable, *this, name, value)) {
        CControlUI::SetAttribute(name, value);
    }
}

Size CLabelUI::EstimateSize(Size available) {
    // A size fixed on both axes skips measuring and leaves the cache untouched.
    if (m_cxyFixed.width > 0 && m_cxyFixed.height > 0) {
        return m_cxyFixed;
    }
    const bool singleLine = (m_uTextStyle & ui::kTextSingleLine) != 0;
    // A single-line result does not depend on the available width, so for it only a stale flag or
    // a new fixed size forces a new measure.
    if (!m_bNeedEstimateSize && m_cxyFixedLast == m_cxyFixed &&
        (singleLine || m_szAvailableLast == available)) {
        return m_cxyEstimate;
    }
    Size estimate = m_cxyFixed;
    if (m_pManager != nullptr) {
        const TFontEntry& font = m_pManager->GetFontInfo(m_iFont);
        const std::wstring text = CDrawEngine::ReplaceLanguageTokens(m_sText);
        const int padX = m_rcTextPadding.left + m_rcTextPadding.right;
        const int padY = m_rcTextPadding.top + m_rcTextPadding.bottom;
        if (singleLine) {
            if (estimate.height == 0) {
                // Example: a 16-pixel font with 2 pixels of padding above and below gives 16 +
                // ScaleLength(kTextLeading) + 4.
                estimate.height = font.tm.height + ScaleLength(kTextLeading) + padY;
            }
            if (estimate.width == 0) {
                // The text is measured against a width of 9999. Only the measured width is kept,
                // plus the horizontal padding.
                estimate.width = MeasureText(font.hFont, text, 9999, m_uTextStyle).width + padX;
            }
        } else {
            if (estimate.width == 0) {
                // Multi-line text wraps within the available width unless a fixed width is set.
                // Its height always comes from measuring.
                estimate.width = available.width;
            }
            estimate.height =
                MeasureText(font.hFont, text, std::max(0, estimate.width - padX), m_uTextStyle)
                    .height +
                padY;
        }
    }
    // Without a manager the estimate is just the fixed size, and it is still cached.
    m_bNeedEstimateSize = false;
    m_szAvailableLast = available;
    m_cxyFixedLast = m_cxyFixed;
    // Remember the estimate itself beside the fixed size it was made for.
    m_cxyEstimate = estimate;
    return estimate;
}

void CLabelUI::PaintText(DeviceContext& dc) {
    if (m_sText.empty() || m_pManager == nullptr) {
        return;
    }
    const std::uint32_t color = TextColorOf(IsEnabled(), m_dwTextColor, m_dwDisabledTextColor,
                                            m_pManager->GetWindowSettings());
    Rect rc = PaddedRect(m_rcItem, m_rcTextPadding);
    if (m_uTextStyle != ui::kTextSingleLine) {
        // The wrapping width is the larger of the item and fixed widths, less horizontal padding,
        // and never below zero.
        const int width = std::max(0, std::max(m_rcItem.width(), m_cxyFixed.width) -
                                          m_rcTextPadding.left - m_rcTextPadding.right);
        PaintMeasure& last = m_paintMeasure;
        // The measure is kept in m_paintMeasure and redone only when the text, font, style or
        // width differ from the last paint.
        if (last.text != m_sText || last.font != m_iFont || last.style != m_uTextStyle ||
            last.width != width) {
            const TFontEntry& font = m_pManager->GetFontInfo(m_iFont);
            last = PaintMeasure{m_sText, m_iFont, m_uTextStyle, width,
                                MeasureText(font.hFont, CDrawEngine::ReplaceLanguageTokens(m_sText),
                                            width, m_uTextStyle)
                                    .height};
        }
        // Example: a 40-pixel area holding 20 pixels of measured text moves the top down by 10.
        // Taller text is never moved up.
        rc.top += std::max(0, (rc.height() - last.height) / 2);
    }
    CDrawEngine::DrawText(dc, *m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
}

}  // namespace SkinUI
