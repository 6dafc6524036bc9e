/*
 * A skinned modal prompt that records in m_nResult what ended it: OK for the ok button, Cancel for
 * the cancel button, and Other for any other click, a system close or Escape. Escape is posted as
 * a system close, and HandleMessage turns that into Other before closing. Every way out closes
 * with IDOK, so callers read the answer from m_nResult, not from the close code. Clicks reach
 * OnClick through the notify map, and OnInitWindow finds the buttons and labels the rest relies
 * on.
 */
#include "ui/CMessageBoxWnd.h"

#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"
#include "ui/InstallerSkin.h"

namespace ui = platform::ui;

namespace {

constexpr SkinUI::WParam kSysCommandMask = 0xFFF0;

}  // namespace

// Routes "click" notifications to OnClick. The map chains to the notify pump's base map, so
// entries not listed here still resolve.
const SkinUI::TNotifyMapEntry CMessageBoxWnd::kNotifyEntries[] = {
    SkinUI::NotifyOnRecord<CMessageBoxWnd, &CMessageBoxWnd::OnClick>(L"click"),
};
const SkinUI::TNotifyMap CMessageBoxWnd::kNotifyMap{&SkinUI::CNotifyPump::kNotifyMap,
                                                    kNotifyEntries};

CMessageBoxWnd::CMessageBoxWnd(SkinUI::TSkinFrameRecord record)
    : SkinUI::CSkinFrame(std::move(record)) {}

CMessageBoxWnd::~CMessageBoxWnd() {
    // A modal loop ended by a quit message leaves the window standing; its
    // last messages must still find this object.
    if (ui::IsWindow(m_hWnd)) {
        ui::DestroyWindow(m_hWnd);
    }
}

const SkinUI::TNotifyMap* CMessageBoxWnd::GetNotifyMap() const {
    return &kNotifyMap;
}

SkinUI::MessageResult CMessageBoxWnd::HandleMessage(SkinUI::MessageId uMsg, SkinUI::WParam wParam,
                                                    SkinUI::LParam lParam) {
    // The system command's low four bits are masked off, as for the main window.
    if (uMsg == ui::kMsgSysCommand && (wParam & kSysCommandMask) == ui::kSysCommandClose) {
        // Closed without a button: answered as the close button, never as a choice.
        m_nResult = kMessageResultOther;
        Close(SkinUI::IDOK);
        return 0;
    }
    return SkinUI::CSkinFrame::HandleMessage(uMsg, wParam, lParam);
}

SkinUI::MessageResult CMessageBoxWnd::FilterMessage(SkinUI::MessageId uMsg, SkinUI::WParam wParam,
                                                    SkinUI::LParam lParam, bool& handled) {
    if (uMsg == ui::kMsgKeyDown && wParam == ui::kKeyEscape) {
        PostMessage(ui::kMsgSysCommand, ui::kSysCommandClose, 0);
        handled = true;
        return 0;
    }
    return SkinUI::CSkinFrame::FilterMessage(uMsg, wParam, lParam, handled);
}

std::unique_ptr<SkinUI::CControlUI> CMessageBoxWnd::CreateCustomControl(
    std::wstring_view className) {
    return SkinUI::CreateSequenceControl(className);
}

void CMessageBoxWnd::OnNotify(SkinUI::TNotifyMsg& msg) {
    SkinUI::CSkinFrame::OnNotify(msg);
}

// The controls are looked up once after the skin is built. A skin without an ok or cancel button
// leaves that pointer null, so no click matches it.
void CMessageBoxWnd::OnInitWindow() {
    SkinUI::CSkinFrame::OnInitWindow();
    ApplyInstallerWindowStyles(m_hWnd);
    m_pOkBtn = FindControl(L"okBtn");
    m_pCancelBtn = FindControl(L"cancelBtn");
    m_pTextLbl = FindControl(L"textLbl");
    m_pCaptionLbl = FindControl(L"captionLbl");
    // Return answers with the main button; a notice has only its close button.
    SkinUI::CControlUI* main = m_pOkBtn != nullptr ? m_pOkBtn : FindControl(L"closebtn");
    if (main != nullptr) {
        m_PaintManager.SetFocus(main, false);
    }
}

void CMessageBoxWnd::OnClick(SkinUI::TNotifyMsg& msg) {
    if (msg.pSender != nullptr && msg.pSender == m_pOkBtn) {
        Close(SkinUI::IDOK);
        m_nResult = kMessageResultOk;
    } else if (msg.pSender != nullptr && msg.pSender == m_pCancelBtn) {
        Close(SkinUI::IDOK);
        m_nResult = kMessageResultCancel;
    } else {
        // Any other click gets the base frame's handling and then records Other, the same answer
        // as the close button.
        SkinUI::CSkinFrame::OnClick(msg);
        m_nResult = kMessageResultOther;
    }
}
