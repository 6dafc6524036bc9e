#pragma once
// A one-line text field. Without its native edit window (present only while
// editing) it paints its own text: the tip in the tip colour when empty,
// password characters in password mode.
#include "platform/ui/Messages.h"
#include "skinui/ButtonUI.h"

namespace SkinUI {

class CEditWnd;

class CEditUI : public CLabelUI {
public:
    CEditUI();
    // Closes the native edit, if any.
    ~CEditUI() override;

    std::wstring_view GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void SetEnabled(bool enabled = true) override;
    void SetText(std::wstring_view text) override;
    // Typed contents are shown as typed, tokens and all.
    std::wstring GetShownText() const override { return GetText(); }
    unsigned GetControlFlags() const override;
    // Focus opens the native edit; a click places its caret.
    void DoEvent(TEventMsg& event) override;
    void PaintStatusImage(DeviceContext& dc) override;
    void PaintText(DeviceContext& dc) override;

    unsigned GetEditState() const { return m_look.state; }
    void SetHot(bool hot);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool readOnly);
    bool IsPasswordMode() const { return m_bPasswordMode; }
    void SetPasswordMode(bool password);
    wchar_t GetPasswordChar() const { return m_cPasswordChar; }
    void SetPasswordChar(wchar_t passwordChar);
    int GetMaxChar() const { return m_iMaxChar; }
    void SetMaxChar(int maxChar);
    bool IsNumberOnly() const { return (m_iWindowStyles & kNumberOnlyStyle) != 0; }
    void SetTipValue(std::wstring_view tip);
    const std::wstring& GetTipValue() const { return m_sTipValue; }

    // The native edit's number-only style bit.
    static constexpr unsigned kNumberOnlyStyle = 0x2000;

    // The native edit, present only while the control has the focus.
    platform::ui::WindowHandle GetNativeEditHWND() const;
    std::uint32_t GetNativeEditBkColor() const { return m_dwEditbkColor; }
    std::uint32_t GetNativeEditTextColor() const { return m_dwNativeTextColor; }
    unsigned GetWindowStyls() const { return m_iWindowStyles; }
    bool IsAutoSelAll() const { return m_bAutoSelAll; }
    // From the native edit: its text changed; it is gone.
    void OnNativeTextChanged(std::wstring text);
    void OnNativeEditGone();

protected:
    void OpenNativeEdit();
    // A click on the edit that already has its native window moves that
    // window's caret to the click, as if the click had landed there.
    void ClickIntoNativeEdit(const TEventMsg& event);
    // A press of any button (the manager has focused the edit already): the
    // native edit opens, or takes the click when it is open.
    void OnPress(const TEventMsg& event);

    CEditWnd* m_pWindow = nullptr;

    int m_iMaxChar = 255;
    bool m_bReadOnly = false;
    bool m_bPasswordMode = false;
    bool m_bAutoSelAll = false;
    wchar_t m_cPasswordChar = L'*';
    ControlLook m_look;
    std::uint32_t m_dwEditbkColor = 0xFFFFFFFF;
    unsigned m_iWindowStyles = 0;
    std::uint32_t m_dwTipValueColor = 0xFFBAC0C5;
    std::uint32_t m_dwNativeTextColor = 0;
    std::wstring m_sTipValue;

    friend struct EditAttributes;
};

}  // namespace SkinUI
