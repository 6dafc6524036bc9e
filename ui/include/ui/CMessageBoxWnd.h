#pragma once
// A question or notice of the installer: a small skinned modal window of one
// of the five prompt skins. Its result field tells which button closed it:
// kMessageResultOk ("okBtn"), kMessageResultCancel ("cancelBtn"),
// kMessageResultOther (any other clicked control, in practice "closebtn",
// and a close without any button: Escape, Alt+F4, the window manager, which
// must never read as one of the prompt's choices). The main button (okBtn,
// else closebtn) has the keyboard focus when the prompt shows. Made, shown
// and deleted by ShowMessageWnd on the user-interface thread.
#include <memory>
#include <string_view>

#include "skinui/LabelUI.h"
#include "skinui/SkinFrame.h"

inline constexpr int kMessageResultOk = 0;
inline constexpr int kMessageResultCancel = 1;
inline constexpr int kMessageResultOther = 2;

class CMessageBoxWnd : public SkinUI::CSkinFrame {
public:
    explicit CMessageBoxWnd(SkinUI::TSkinFrameRecord record);
    ~CMessageBoxWnd() override;

    void OnNotify(SkinUI::TNotifyMsg& msg) override;
    const SkinUI::TNotifyMap* GetNotifyMap() const override;
    // The frame-sequence controls a prompt skin may hold.
    std::unique_ptr<SkinUI::CControlUI> CreateCustomControl(std::wstring_view className) override;
    // Escape closes the prompt as its close button does.
    SkinUI::MessageResult FilterMessage(SkinUI::MessageId uMsg, SkinUI::WParam wParam,
                                        SkinUI::LParam lParam, bool& handled) override;

    int GetResult() const { return m_nResult; }
    // The skin's "textLbl" and "captionLbl"; null when the skin has none or
    // before the window exists.
    SkinUI::CControlUI* GetTextLabel() const { return m_pTextLbl; }
    SkinUI::CControlUI* GetCaptionLabel() const { return m_pCaptionLbl; }

protected:
    SkinUI::MessageResult HandleMessage(SkinUI::MessageId uMsg, SkinUI::WParam wParam,
                                        SkinUI::LParam lParam) override;
    // The frame's set-up, then no caption or maximise box, clipped children,
    // not topmost, and the four controls looked up.
    void OnInitWindow() override;
    void OnClick(SkinUI::TNotifyMsg& msg) override;

private:
    static const SkinUI::TNotifyMapEntry kNotifyEntries[];
    static const SkinUI::TNotifyMap kNotifyMap;

    int m_nResult = kMessageResultCancel;
    SkinUI::CControlUI* m_pOkBtn = nullptr;
    SkinUI::CControlUI* m_pCancelBtn = nullptr;
    SkinUI::CControlUI* m_pTextLbl = nullptr;
    SkinUI::CControlUI* m_pCaptionLbl = nullptr;
};
