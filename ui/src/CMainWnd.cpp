// The main window's life: construction, initialisation, messages, destruction.
#include "ui/CMainWnd.h"

#include <algorithm>
#include <cwctype>

#include "app/settings/InstallRecords.h"
#include "app/settings/InstallerSettings.h"
#include "install/InstallRefusals.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/DrawEngine.h"
#include "skinui/EditUI.h"
#include "skinui/OptionUI.h"
#include "skinui/ProgressUI.h"
#include "skinui/SequenceButtonUI.h"
#include "skinui/SequenceLabelUI.h"
#include "skinui/TabLayoutUI.h"
#include "skinui/WindowUIManager.h"
#include "ui/Language.h"
#include "ui/WizardTexts.h"

using namespace platform::ui;

namespace {

constexpr int kSkinFromResource = 4;
constexpr int kSkinResourceId = 147;
constexpr int kIconResourceId = 145;
constexpr std::uint32_t kCaptionAndMaximizeBox = 0x00C10000;
constexpr std::uint32_t kClipChildrenAndSiblings = 0x06000000;
constexpr std::uint32_t kExStyleTopmostBit = 0x8;
constexpr WParam kSysCommandMask = 0xFFF0;

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) ==
                      std::towlower(static_cast<wint_t>(y));
           });
}

template <typename T>
T* Find(SkinUI::CWindowUIManager& manager, const wchar_t* name) {
    return dynamic_cast<T*>(manager.FindControl(name));
}

}  // namespace

CMainWnd::CMainWnd()
    : SkinUI::CSkinFrame(SkinUI::TSkinFrameRecord{kSkinFromResource, kSkinResourceId, L"",
                                                  L"MainWnd.xml", L"MainWnd"}) {}

CMainWnd::~CMainWnd() {
    // The orchestrator's workers end first; whatever they posted meanwhile
    // and the window never handled is freed with the ledger.
    flow_.reset();
    if (connectivityThread_) {
        connectivityThread_->WaitAndClose();
        connectivityThread_.reset();
    }
    if (records_) {
        records_->WindowGone();
    }
}

void CMainWnd::OnInitWindow() {
    SkinUI::CSkinFrame::OnInitWindow();
    const WindowHandle hwnd = GetHWND();
    platform::ui::SetWindowStyle(
        hwnd,
        (platform::ui::GetWindowStyle(hwnd) & ~kCaptionAndMaximizeBox) | kClipChildrenAndSiblings);
    platform::ui::SetWindowExStyle(hwnd,
                                   platform::ui::GetWindowExStyle(hwnd) & ~kExStyleTopmostBit);
    SetIcon(kIconResourceId);
    FindControls();
    if (softNameLbl_ != nullptr) {
        softNameLbl_->SetText(L"Quibex");
    }

    // The texts the flow reads once (text 104, the progress formats) are
    // read after this.
    ChooseLanguage();

    records_ = std::make_shared<PostedEventRecords>(hwnd);
    flow_ = std::make_unique<quibex::InstallFlow>(
        [records = records_](int code, double value, const wchar_t* text) {
            records->Post(code, value, text);
        },
        quibex::FlowOptions{
            true, {}, WizardText(kNotEnoughSpaceTextId, L""), RegisteredLanguageTexts()});
    if (progressLb_ != nullptr) {
        flow_->SetProgressLabelFormat(
            SkinUI::CDrawEngine::ReplaceLanguageTokens(progressLb_->GetUserData()));
    }

    if (installDirEdit_ != nullptr) {
        installDirEdit_->SetText(GetDefaultInstallDir());
    }
    CenterWindow();
    FocusMainButton(ShownPage());
    Apply(flow_->OnWindowReady());
}

void CMainWnd::ChooseLanguage() {
    std::wstring earlierFolder;
    std::wstring earlierUninstaller;
    ReadInstallRecord(earlierFolder, earlierUninstaller);
    languageCode_ =
        ChooseInterfaceLanguage(InstallerSettings::Instance().LanguageOption, earlierFolder);
    static_cast<void>(LoadLanguage(0, languageCode_));
    SetWindowText(GetHWND(), WizardText(kWizardTitleTextId, kWizardTitle));
    m_PaintManager.NeedUpdate();
}

void CMainWnd::FindControls() {
    winCtn_ = m_PaintManager.FindControl(L"winCtn");
    titleTabLt_ = Find<SkinUI::CTabLayoutUI>(m_PaintManager, L"titleTabLt");
    mainTabLt_ = Find<SkinUI::CTabLayoutUI>(m_PaintManager, L"mainTabLt");
    defaultInstallBtn_ = m_PaintManager.FindControl(L"defaultInstallBtn");
    customeBtn_ = m_PaintManager.FindControl(L"customeBtn");
    treatyCb_ = Find<SkinUI::COptionUI>(m_PaintManager, L"treatyCb");
    treatyBtn_ = Find<SkinUI::COptionUI>(m_PaintManager, L"treatyBtn");
    serviceCb_ = Find<SkinUI::COptionUI>(m_PaintManager, L"serviceCb");
    tipLbl_ = m_PaintManager.FindControl(L"tipLbl");
    backBtn_ = m_PaintManager.FindControl(L"backBtn");
    installDirEdit_ = m_PaintManager.FindControl(L"installDirEdit");
    createDSCb_ = Find<SkinUI::COptionUI>(m_PaintManager, L"createDSCb");
    createQSCb_ = Find<SkinUI::COptionUI>(m_PaintManager, L"createQSCb");
    customeInstallBtn_ = m_PaintManager.FindControl(L"customeInstallBtn");
    progressAnLb_ = m_PaintManager.FindControl(L"progressAnLb");
    progressLb_ = m_PaintManager.FindControl(L"progressLb");
    installPrg_ = Find<SkinUI::CProgressUI>(m_PaintManager, L"installPrg");
    openProduceBtn_ = m_PaintManager.FindControl(L"openProduceBtn");
    titleGrpCtn_ = m_PaintManager.FindControl(L"titleGrpCtn");
    closebtn_ = m_PaintManager.FindControl(L"closebtn");
    softNameLbl_ = m_PaintManager.FindControl(L"softNameLbl");
    installLogo_ = m_PaintManager.FindControl(L"installLogo");
    finishedLbl_ = m_PaintManager.FindControl(L"finishedLbl");
}

std::unique_ptr<SkinUI::CControlUI> CMainWnd::CreateCustomControl(std::wstring_view className) {
    if (EqualsIgnoringCase(className, L"SequenceButton")) {
        return std::make_unique<SkinUI::CSequenceButtonUI>();
    }
    if (EqualsIgnoringCase(className, L"SequenceLabel")) {
        return std::make_unique<SkinUI::CSequenceLabelUI>();
    }
    return nullptr;
}

MessageResult CMainWnd::HandleMessage(MessageId message, WParam wParam, LParam lParam) {
    if (message == kMsgClose && ShownPage() == quibex::kProgressPage && !(flow_ && flow_->left())) {
        return 0;  // an installation runs: the window stays
    }
    if (message == kLauncherMessage && flow_) {
        flow_->OnLauncherMessage();
    }
    return SkinUI::CSkinFrame::HandleMessage(message, wParam, lParam);
}

MessageResult CMainWnd::OnSysCommand(MessageId message, WParam wParam, LParam lParam,
                                     bool& handled) {
    if ((wParam & kSysCommandMask) == kSysCommandClose) {
        OnCloseRequest();
        return 0;
    }
    return SkinUI::CSkinFrame::OnSysCommand(message, wParam, lParam, handled);
}

MessageResult CMainWnd::FilterMessage(MessageId uMsg, WParam wParam, LParam lParam, bool& handled) {
    if (uMsg == kMsgKeyDown && wParam == kKeyEscape) {
        // Posted: the question opens after this key has been dealt with.
        PostMessage(kMsgSysCommand, kSysCommandClose, 0);
        handled = true;
        return 0;
    }
    return SkinUI::CSkinFrame::FilterMessage(uMsg, wParam, lParam, handled);
}

void CMainWnd::OnCloseRequest() {
    const WindowHandle hwnd = GetHWND();
    // Disabled: a prompt of ours is up and answers first.
    if (hwnd == WindowHandle::None || !platform::ui::IsWindowEnabled(hwnd)) {
        return;
    }
    if (flow_) {
        Apply(flow_->OnCloseButton(ShownPage()));
    } else {
        Close(1);
    }
}

MessageResult CMainWnd::OnOtherMessage(MessageId message, WParam wParam, LParam lParam,
                                       bool& handled) {
    if (message == kMsgTimer) {
        OnTimerMessage(message, wParam, lParam, handled);
    } else if (message == WM_INSTALLER_EVENT) {
        OnInstallerEvent(wParam, lParam);
        handled = true;
        return 0;
    }
    return SkinUI::CSkinFrame::OnOtherMessage(message, wParam, lParam, handled);
}

MessageResult CMainWnd::OnTimerMessage(MessageId /*message*/, WParam /*wParam*/, LParam /*lParam*/,
                                       bool& /*handled*/) {
    return 0;
}

int CMainWnd::ShownPage() const {
    return mainTabLt_ != nullptr ? mainTabLt_->GetCurSel() : quibex::kStartPage;
}
