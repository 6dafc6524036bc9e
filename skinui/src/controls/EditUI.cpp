#include "skinui/EditUI.h"
#include "skinui/LogicalPixels.h"

#include "controls/AttributeTable.h"
#include "markup/AttributeValues.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Font.h"
#include "platform/ui/MessageLoop.h"
#include "skinui/DrawEngine.h"
#include "skinui/WindowUIManager.h"

namespace SkinUI {

namespace ui = platform::ui;

CEditUI::CEditUI() {
    m_rcTextPadding = ScaleRect(Rect{4, 3, 4, 3});
}

std::wstring_view CEditUI::GetClass() const {
    return L"Edit";
}

void* CEditUI::GetInterface(std::wstring_view name) {
    return name == L"Edit" ? this : CLabelUI::GetInterface(name);
}

void CEditUI::SetHot(bool hot) {
    const unsigned state = hot ? (m_uButtonState | UISTATE_HOT) : (m_uButtonState & ~UISTATE_HOT);
    if (state != m_uButtonState) {
        m_uButtonState = state;
        Invalidate();
    }
}

void CEditUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    if (!IsEnabled()) {
        m_uButtonState = 0;
    }
}

void CEditUI::SetReadOnly(bool readOnly) {
    if (m_bReadOnly != readOnly) {
        m_bReadOnly = readOnly;
        Invalidate();
    }
    if (GetNativeEditHWND() != ui::WindowHandle::None) {
        ui::SendMessage(GetNativeEditHWND(), ui::kEditSetReadOnly, m_bReadOnly ? 1 : 0, 0);
    }
}

void CEditUI::SetPasswordMode(bool password) {
    if (m_bPasswordMode != password) {
        m_bPasswordMode = password;
        Invalidate();
    }
}

void CEditUI::SetPasswordChar(wchar_t passwordChar) {
    if (m_cPasswordChar != passwordChar) {
        m_cPasswordChar = passwordChar;
        Invalidate();
    }
}

void CEditUI::SetMaxChar(int maxChar) {
    m_iMaxChar = std::max(0, maxChar);
    if (GetNativeEditHWND() != ui::WindowHandle::None) {
        ui::SendMessage(GetNativeEditHWND(), ui::kEditLimitText,
                        static_cast<ui::WParam>(m_iMaxChar), 0);
    }
}

void CEditUI::SetTipValue(std::wstring_view tip) {
    m_sTipValue = tip;
    Invalidate();
}

void CEditUI::SetPicture(TImageDraw& draw, std::wstring_view image) {
    if (draw.sDrawString == image && draw.pImageInfo) {
        return;
    }
    draw.Reset(image);
    Invalidate();
}

struct EditAttributes {
    using E = CEditUI;
    using V = std::wstring_view;

    static void NumberOnly(E& e, V v) {
        e.m_iWindowStyles = ParseBool(v) ? (e.m_iWindowStyles | CEditUI::kNumberOnlyStyle)
                                         : (e.m_iWindowStyles & ~CEditUI::kNumberOnlyStyle);
    }

    static constexpr AttributeEntry<E> kTable[] = {
        {L"readonly", [](E& e, V v) { e.SetReadOnly(ParseBool(v)); }},
        {L"numberonly", &NumberOnly},
        {L"password", [](E& e, V v) { e.SetPasswordMode(ParseBool(v)); }},
        {L"autoselall", [](E& e, V v) { e.m_bAutoSelAll = ParseBool(v); }},
        {L"maxchar", [](E& e, V v) { e.SetMaxChar(ParseInt(v)); }},
        {L"normalimage", [](E& e, V v) { e.SetPicture(e.m_diNormal, v); }},
        {L"hotimage", [](E& e, V v) { e.SetPicture(e.m_diHot, v); }},
        {L"focusedimage", [](E& e, V v) { e.SetPicture(e.m_diFocused, v); }},
        {L"disabledimage", [](E& e, V v) { e.SetPicture(e.m_diDisabled, v); }},
        {L"nativebkcolor", [](E& e, V v) { e.m_dwEditbkColor = ParseColor(v); }},
        {L"tipvalue", [](E& e, V v) { e.SetTipValue(v); }},
        {L"tipvaluecolor", [](E& e, V v) { e.m_dwTipValueColor = ParseColor(v); }},
        {L"nativetextcolor", [](E& e, V v) { e.m_dwNativeTextColor = ParseColor(v); }},
    };
};

void CEditUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
    if (!ApplyFromTable<CEditUI>(EditAttributes::kTable, *this, name, value)) {
        CLabelUI::SetAttribute(name, value);
    }
}

void CEditUI::PaintStatusImage(DeviceContext& dc) {
    m_uButtonState =
        IsFocused() ? (m_uButtonState | UISTATE_FOCUSED) : (m_uButtonState & ~UISTATE_FOCUSED);
    m_uButtonState =
        IsEnabled() ? (m_uButtonState & ~UISTATE_DISABLED) : (m_uButtonState | UISTATE_DISABLED);
    TImageDraw* state = nullptr;
    if ((m_uButtonState & UISTATE_DISABLED) != 0) {
        state = &m_diDisabled;
    } else if ((m_uButtonState & UISTATE_FOCUSED) != 0) {
        state = &m_diFocused;
    } else if ((m_uButtonState & UISTATE_HOT) != 0) {
        state = &m_diHot;
    }
    if (state == nullptr || !DrawImage(dc, *state)) {
        DrawImage(dc, m_diNormal);
    }
}

void CEditUI::PaintText(DeviceContext& dc) {
    if (m_pManager == nullptr) {
        return;
    }
    const CWindowSettings& window = m_pManager->GetWindowSettings();
    std::wstring shown;
    std::uint32_t color = 0;
    if (m_sText.empty()) {
        shown = m_sTipValue;
        color = m_dwTipValueColor;
    } else {
        shown = m_bPasswordMode ? std::wstring(m_sText.size(), m_cPasswordChar) : m_sText;
        color = IsEnabled() ? (m_dwTextColor != 0 ? m_dwTextColor : window.defaultFontColor)
                            : (m_dwDisabledTextColor != 0 ? m_dwDisabledTextColor
                                                          : window.disabledFontColor);
    }
    if (shown.empty()) {
        return;
    }
    const Rect area{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
                    m_rcItem.right - m_rcTextPadding.right,
                    m_rcItem.bottom - m_rcTextPadding.bottom};
    // The text is what a person typed: no language tokens; the tip is skin text.
    const auto draw = m_sText.empty() ? &CDrawEngine::DrawText : &CDrawEngine::DrawTypedText;
    draw(dc, *m_pManager, area, shown, color, m_iFont, m_uTextStyle | ui::kTextSingleLine);
}

}  // namespace SkinUI
