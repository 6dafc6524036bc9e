/*
 * Paints and configures a button that extends the label with a state bitmask in `m_look` (hot,
 * pushed, focused, disabled) and one picture and colours for each state. Markup attributes reach
 * setters or fields through a name table, and names it lacks go to the label. `PaintStatusImage`
 * and `PaintText` both refresh the focus and disabled bits before they pick a look, so the picture
 * and the text follow the same state. A five-state picture string is given to every state picture,
 * and on its first load each picture's source is cut down to its own fifth.
 */
#include "skinui/ButtonUI.h"
#include "skinui/LogicalPixels.h"

#include "controls/AttributeTable.h"
#include "markup/AttributeValues.h"
#include "skinui/DrawEngine.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {
namespace {

// Strips of a five-state picture, left to right.
constexpr int kStripNormal = 0;
constexpr int kStripPushed = 1;
constexpr int kStripHot = 2;
constexpr int kStripFocused = 3;
constexpr int kStripDisabled = 4;
// Divides the source width of a five-state picture; with a 500-pixel source each strip is 100
// wide, and the pushed strip (1) spans 100 to 200.
constexpr int kStripCount = 5;

}  // namespace

std::wstring_view CButtonUI::GetClass() const {
    return L"Button";
}

void* CButtonUI::GetInterface(std::wstring_view name) {
    return name == L"Button" ? this : CLabelUI::GetInterface(name);
}

void CButtonUI::SetHot(bool hot) {
    // `Set` reports whether the bit actually changed, so a repeated hover or press does not
    // repaint.
    if (m_look.Set(UISTATE_HOT, hot)) {
        Invalidate();
    }
}

void CButtonUI::SetPushed(bool pushed) {
    if (m_look.Set(UISTATE_PUSHED, pushed)) {
        Invalidate();
    }
}

void CButtonUI::SetHotTextColor(std::uint32_t color) {
    // Unlike the other text colours, which the table writes straight into fields, this one
    // repaints at once.
    m_dwHotTextColor = color;
    Invalidate();
}

struct ButtonAttributes {
    using B = CButtonUI;
    using V = std::wstring_view;

    // Every state picture gets the same string, and `DrawStatePicture` recognises a five-state
    // picture by comparing with `m_sFiveStatusImage`; a later `normalimage` or similar gives that
    // state a different string, so its picture is drawn whole.
    static void FiveStatus(B& b, V v) {
        b.m_sFiveStatusImage = v;
        for (TImageDraw* draw : {&b.m_look.normal, &b.m_look.pushed, &b.m_look.hot,
                                 &b.m_look.focused, &b.m_look.disabled}) {
            b.SetPicture(*draw, v);
        }
    }
    static void FadeDelta(B& b, V v) {
        // Out-of-range values are pinned to a byte: "300" becomes 255 and "-5" becomes 0.
        b.m_uFadeAlphaDelta = static_cast<std::uint8_t>(std::clamp(ParseInt(v), 0, 255));
    }

    static constexpr AttributeEntry<B> kTable[] = {
        {L"normalimage", [](B& b, V v) { b.SetNormalImage(v); }},
        {L"hotimage", [](B& b, V v) { b.SetHotImage(v); }},
        {L"pushedimage", [](B& b, V v) { b.SetPushedImage(v); }},
        {L"focusedimage", [](B& b, V v) { b.SetFocusedImage(v); }},
        {L"disabledimage", [](B& b, V v) { b.SetDisabledImage(v); }},
        {L"foreimage", [](B& b, V v) { b.SetForeImage(v); }},
        {L"hotforeimage", [](B& b, V v) { b.SetHotForeImage(v); }},
        {L"pushedforeimage", [](B& b, V v) { b.SetPushedForeImage(v); }},
        {L"fivestatusimage", &FiveStatus},
        {L"fadedelta", &FadeDelta},
        {L"hotbkcolor", [](B& b, V v) { b.m_dwHotBkColor = ParseColor(v); }},
        {L"pushedbkcolor", [](B& b, V v) { b.m_dwPushedBkColor = ParseColor(v); }},
        {L"disabledbkcolor", [](B& b, V v) { b.m_dwDisabledBkColor = ParseColor(v); }},
        {L"hottextcolor", [](B& b, V v) { b.SetHotTextColor(ParseColor(v)); }},
        {L"pushedtextcolor", [](B& b, V v) { b.m_dwPushedTextColor = ParseColor(v); }},
        {L"focusedtextcolor", [](B& b, V v) { b.m_dwFocusedTextColor = ParseColor(v); }},
    };
};

void CButtonUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    // Names the button table lacks fall through to the label's attributes.
    if (!ApplyFromTable<CButtonUI>(ButtonAttributes::kTable, *this, name, value)) {
        CLabelUI::SetAttribute(name, value);
    }
}

Size CButtonUI::EstimateSize(Size) {
    // A fixed height of 0 means the height comes from the font: a 16-pixel font gives 16 plus the
    // scaled leading. The width stays as fixed, even when it is 0.
    if (m_cxyFixed.height == 0 && m_pManager != nullptr) {
        return Size{m_cxyFixed.width,
                    m_pManager->GetFontInfo(m_iFont).tm.height + ScaleLength(kTextLeading)};
    }
    return m_cxyFixed;
}

void CButtonUI::RefreshFocusAndDisabledBits() {
    // Only focus and disabled come from the control itself; hot and pushed are set by `SetHot` and
    // `SetPushed`.
    m_look.Follow(IsFocused(), IsEnabled());
}

bool CButtonUI::DrawStatePicture(DeviceContext& dc, TImageDraw& draw, int strip) {
    // Returns false with no manager or no picture, so `PaintState` can fall back to the normal
    // picture.
    if (m_pManager == nullptr || draw.sDrawString.empty()) {
        return false;
    }
    // The cut is made only once: after the first load `bLoaded` stops a second narrowing, so later
    // paints reuse the narrowed source. For a 503-wide source each strip is 100 wide, the hot
    // strip (2) covers 200 to 300, and the last 3 pixels are never shown.
    if (!draw.bLoaded && !m_sFiveStatusImage.empty() && draw.sDrawString == m_sFiveStatusImage) {
        // Loads the picture without drawing, then narrows the source to the strip.
        CDrawEngine::DrawImageString(dc, *m_pManager, m_rcItem, Rect{}, draw);
        if (draw.pImageInfo) {
            const Rect s = draw.rcSource;
            const int width = s.width() / kStripCount;
            draw.rcSource =
                Rect{s.left + strip * width, s.top, s.left + (strip + 1) * width, s.bottom};
        }
    }
    return DrawImage(dc, draw);
}

void CButtonUI::PaintState(DeviceContext& dc, std::uint32_t bkColor, TImageDraw& draw, int strip) {
    // A colour of 0 means no state background.
    if (bkColor != 0) {
        CDrawEngine::DrawColor(dc, m_rcPaint, bkColor);
    }
    // A state with no picture, or one that fails to draw, shows the normal strip instead.
    if (!DrawStatePicture(dc, draw, strip)) {
        DrawStatePicture(dc, m_look.normal, kStripNormal);
    }
}

void CButtonUI::PaintStatusImage(DeviceContext& dc) {
    RefreshFocusAndDisabledBits();
    PaintButtonStatus(dc, m_look.state);
}

void CButtonUI::PaintButtonStatus(DeviceContext& dc, unsigned state) {
    // Checks run in a fixed priority: disabled, pushed, fading, hot, focused, then normal. A
    // pushed or hot fore picture that draws takes the place of the plain fore picture; otherwise
    // `m_diFore` is drawn.
    bool foreDrawn = false;
    if ((state & UISTATE_DISABLED) != 0) {
        PaintState(dc, m_dwDisabledBkColor, m_look.disabled, kStripDisabled);
    } else if ((state & UISTATE_PUSHED) != 0) {
        PaintState(dc, m_dwPushedBkColor, m_look.pushed, kStripPushed);
        foreDrawn = DrawImage(dc, m_diPushedFore);
    } else if (m_bFading) {
        // Between the normal and the hot look: the hot picture over the
        // normal one, as opaque as the fade has come.
        DrawStatePicture(dc, m_look.normal, kStripNormal);
        // With `m_uFadeAlpha` at 55 the hot picture is drawn at 200. It is set back to 255 at
        // once, so the next plain hot paint is drawn fully opaque.
        m_look.hot.uFade = static_cast<std::uint8_t>(255 - m_uFadeAlpha);
        DrawStatePicture(dc, m_look.hot, kStripHot);
        m_look.hot.uFade = 255;
    } else if ((state & UISTATE_HOT) != 0) {
        PaintState(dc, m_dwHotBkColor, m_look.hot, kStripHot);
        foreDrawn = DrawImage(dc, m_diHotFore);
    } else if ((state & UISTATE_FOCUSED) != 0) {
        PaintState(dc, 0, m_look.focused, kStripFocused);  // no colour of its own
    } else {
        DrawStatePicture(dc, m_look.normal, kStripNormal);
    }
    if (!foreDrawn) {
        DrawImage(dc, m_diFore);
    }
}

std::uint32_t CButtonUI::ResolvedTextColor() const {
    // Dereferences `m_pManager`; it is only reached through `PaintButtonText` after its null
    // check.
    return TextColorOf(IsEnabled(), m_dwTextColor, m_dwDisabledTextColor,
                       m_pManager->GetWindowSettings());
}

void CButtonUI::PaintTextIn(DeviceContext& dc, const Rect& area, std::uint32_t color) {
    // Expects a non-null `m_pManager`, as checked by `PaintButtonText`.
    CDrawEngine::DrawText(dc, *m_pManager, area, m_sText, color, m_iFont, m_uTextStyle);
}

void CButtonUI::PaintText(DeviceContext& dc) {
    RefreshFocusAndDisabledBits();
    PaintButtonText(dc, m_look.state);
}

void CButtonUI::PaintButtonText(DeviceContext& dc, unsigned state) {
    if (m_sText.empty() || m_pManager == nullptr) {
        return;
    }
    // Starts from the enabled or disabled colour; a state colour replaces it only when it is not
    // 0.
    std::uint32_t color = ResolvedTextColor();
    if ((state & UISTATE_DISABLED) != 0) {
        // A button disabled under the pointer keeps its hot bit; its text
        // still shows it cannot be used.
    } else if ((state & UISTATE_PUSHED) != 0 && m_dwPushedTextColor != 0) {
        color = m_dwPushedTextColor;
    } else if ((state & UISTATE_HOT) != 0 && m_dwHotTextColor != 0) {
        color = m_dwHotTextColor;
    } else if ((state & UISTATE_FOCUSED) != 0 && m_dwFocusedTextColor != 0) {
        color = m_dwFocusedTextColor;
    }
    // The text is laid out inside the item rectangle less `m_rcTextPadding`.
    PaintTextIn(dc, PaddedRect(m_rcItem, m_rcTextPadding), color);
}

}  // namespace SkinUI
