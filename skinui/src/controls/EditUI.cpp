/*
 * Adds an editable text field to the label, with read-only, password, length limit, tip text and
 * state-picture settings. Read-only and length changes are also sent to the native edit while one
 * exists. Most setters repaint only when the value actually changes. Painting picks the state
 * picture by priority, then draws the text masked in password mode, or the tip text when the field
 * is empty.
 */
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
    // The default text padding is 4 by 3 logical pixels, scaled.
    m_rcTextPadding = ScaleRect(Rect{4, 3, 4, 3});
}

std::wstring_view CEditUI::GetClass() const {
    return L"Edit";
}

void* CEditUI::GetInterface(std::wstring_view name) {
    return name == L"Edit" ? this : CLabelUI::GetInterface(name);
}

void CEditUI::SetHot(bool hot) {
    if (m_look.Set(UISTATE_HOT, hot)) {
        Invalidate();
    }
}

void CEditUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    if (!IsEnabled()) {
        // Disabling clears every state bit, hot included; the disabled bit comes back through
        // `Follow` on the next paint.
        m_look.state = 0;
    }
}

void CEditUI::SetReadOnly(bool readOnly) {
    if (m_bReadOnly != readOnly) {
        m_bReadOnly = readOnly;
        Invalidate();
    }
    // The native edit is told even when the value did not change.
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
    // A negative limit is stored as 0.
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

struct EditAttributes {
    using E = CEditUI;
    using V = std::wstring_view;

    static void NumberOnly(E& e, V v) {
        // Sets or clears only the number-only bit and keeps the other style bits.
        e.m_iWindowStyles = ParseBool(v) ? (e.m_iWindowStyles | CEditUI::kNumberOnlyStyle)
                                         : (e.m_iWindowStyles & ~CEditUI::kNumberOnlyStyle);
    }

    static constexpr AttributeEntry<E> kTable[] = {
        {L"readonly", [](E& e, V v) { e.SetReadOnly(ParseBool(v)); }},
        {L"numberonly", &NumberOnly},
        {L"password", [](E& e, V v) { e.SetPasswordMode(ParseBool(v)); }},
        {L"autoselall", [](E& e, V v) { e.m_bAutoSelAll = ParseBool(v); }},
        {L"maxchar", [](E& e, V v) { e.SetMaxChar(ParseInt(v)); }},
        {L"normalimage", [](E& e, V v) { e.SetPicture(e.m_look.normal, v); }},
        {L"hotimage", [](E& e, V v) { e.SetPicture(e.m_look.hot, v); }},
        {L"focusedimage", [](E& e, V v) { e.SetPicture(e.m_look.focused, v); }},
        {L"disabledimage", [](E& e, V v) { e.SetPicture(e.m_look.disabled, v); }},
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
    // Priority is disabled, then focused, then hot; there is no pushed look. With no state, or a
    // picture that fails to draw, the normal picture is drawn.
    m_look.Follow(IsFocused(), IsEnabled());
    TImageDraw* state = nullptr;
    if ((m_look.state & UISTATE_DISABLED) != 0) {
        state = &m_look.disabled;
    } else if ((m_look.state & UISTATE_FOCUSED) != 0) {
        state = &m_look.focused;
    } else if ((m_look.state & UISTATE_HOT) != 0) {
        state = &m_look.hot;
    }
    if (state == nullptr || !DrawImage(dc, *state)) {
        DrawImage(dc, m_look.normal);
    }
}

void CEditUI::PaintText(DeviceContext& dc) {
    if (m_pManager == nullptr) {
        return;
    }
    std::wstring shown;
    std::uint32_t color = 0;
    if (m_sText.empty()) {
        // An empty field shows the tip in the tip colour, which does not change with the enabled
        // state.
        shown = m_sTipValue;
        color = m_dwTipValueColor;
    } else {
        // Password mode shows one mask character per character: five typed characters show as five
        // masks.
        shown = m_bPasswordMode ? std::wstring(m_sText.size(), m_cPasswordChar) : m_sText;
        color = TextColorOf(IsEnabled(), m_dwTextColor, m_dwDisabledTextColor,
                            m_pManager->GetWindowSettings());
    }
    // With no text and no tip, nothing is drawn.
    if (shown.empty()) {
        return;
    }
    const Rect area = PaddedRect(m_rcItem, m_rcTextPadding);
    // The text is what a person typed: no language tokens; the tip is skin text.
    const auto draw = m_sText.empty() ? &CDrawEngine::DrawText : &CDrawEngine::DrawTypedText;
    // Always drawn as a single line, on top of the control's own text style.
    draw(dc, *m_pManager, area, shown, color, m_iFont, m_uTextStyle | ui::kTextSingleLine);
}

}  // namespace SkinUI
