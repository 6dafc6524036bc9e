// The main window's life: construction, initialisation, messages, destruction.
#include "ui/CMainWnd.h"

#include "app/settings/InstallRecords.h"
#include "app/settings/InstallerSettings.h"
#include "install/InstallRefusals.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/DrawEngine.h"
#include "skinui/EditUI.h"
#include "skinui/OptionUI.h"
#include "skinui/ProgressUI.h"
#include "skinui/SequenceLabelUI.h"
#include "skinui/SkinBuilder.h"
#include "skinui/TabLayoutUI.h"
#include "skinui/WindowUIManager.h"
#include "ui/InstallerSkin.h"
#include "ui/Language.h"
#include "ui/WizardTexts.h"

using namespace platform::ui;

namespace {

constexpr WParam kSysCommandMask = 0xFFF0;

}  // namespace

// The skin archive and the class name both come from the main markup name through
// MakeSkinFrameRecord.
CMainWnd::CMainWnd() : SkinUI::CSkinFrame(MakeSkinFrameRecord(kMainWndSkin)) {}

// Teardown order matters: the flow goes first, then any running connectivity check is waited for,
// since its thread sends notifications through this object's paint manager. Only after that is the
// shared record ledger told that the window is gone.
CMainWnd::~CMainWnd() {
    // The orchestrator's workers end first; whatever they posted meanwhile
    // and the window never handled is freed with the ledger.
    flow_.reset();
    // WaitAndClose blocks until the check's thread returns, so the thread never touches a
    // destroyed window.
    if (connectivityThread_) {
        connectivityThread_->WaitAndClose();
        connectivityThread_.reset();
    }
    // records_ is shared with the flow's posting callback and so can outlive this window.
    if (records_) {
        records_->WindowGone();
    }
}

// The steps run in a fixed order. The language is loaded before the flow is built, so the flow
// reads translated texts. records_ needs a valid window handle. The default folder comes from the
// flow, so it is read only after flow_ exists. OnWindowReady is applied last, when every control
// is found and the window is placed.
void CMainWnd::OnInitWindow() {
    SkinUI::CSkinFrame::OnInitWindow();
    const WindowHandle hwnd = GetHWND();
    ApplyInstallerWindowStyles(hwnd);
    SetIcon(kInstallerIconResourceId);
    FindControls();
    // Any control may be null when the skin lacks it, and every use checks for that.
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
    // The label's user data holds the progress format with %{id} tokens. They are resolved here,
    // once, in the language just loaded.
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

// Picks the language from the command-line option, then an earlier installation's folder, then the
// locale. languageCode_ keeps that code for the install request, and the index LoadLanguage
// returns is ignored.
void CMainWnd::ChooseLanguage() {
    std::wstring earlierFolder;
    std::wstring earlierUninstaller;
    ReadInstallRecord(earlierFolder, earlierUninstaller);
    languageCode_ =
        ChooseInterfaceLanguage(InstallerSettings::Instance().LanguageOption, earlierFolder);
    // Index 0 is the fallback when the code matches no table entry.
    static_cast<void>(LoadLanguage(0, languageCode_));
    // The window title is set directly because it is not a skin control whose %{id} tokens get
    // replaced on drawing.
    SetWindowText(GetHWND(), WizardText(kWizardTitleTextId, kWizardTitle));
    // Lays out and repaints, so controls already drawn show the new texts.
    m_PaintManager.NeedUpdate();
}

// Looks up every control by its markup name. A name missing from the skin leaves its pointer null;
// nothing here fails.
void CMainWnd::FindControls() {
    winCtn_ = FindControl(L"winCtn");
    titleTabLt_ = FindControl<SkinUI::CTabLayoutUI>(L"titleTabLt");
    mainTabLt_ = FindControl<SkinUI::CTabLayoutUI>(L"mainTabLt");
    defaultInstallBtn_ = FindControl(L"defaultInstallBtn");
    customeBtn_ = FindControl(L"customeBtn");
    treatyCb_ = FindControl<SkinUI::COptionUI>(L"treatyCb");
    treatyBtn_ = FindControl<SkinUI::COptionUI>(L"treatyBtn");
    serviceCb_ = FindControl<SkinUI::COptionUI>(L"serviceCb");
    tipLbl_ = FindControl(L"tipLbl");
    backBtn_ = FindControl(L"backBtn");
    installDirEdit_ = FindControl(L"installDirEdit");
    createDSCb_ = FindControl<SkinUI::COptionUI>(L"createDSCb");
    createQSCb_ = FindControl<SkinUI::COptionUI>(L"createQSCb");
    customeInstallBtn_ = FindControl(L"customeInstallBtn");
    progressAnLb_ = FindControl<SkinUI::CSequenceLabelUI>(L"progressAnLb");
    progressLb_ = FindControl(L"progressLb");
    installPrg_ = FindControl<SkinUI::CProgressUI>(L"installPrg");
    openProduceBtn_ = FindControl(L"openProduceBtn");
    titleGrpCtn_ = FindControl(L"titleGrpCtn");
    closebtn_ = FindControl(L"closebtn");
    softNameLbl_ = FindControl(L"softNameLbl");
    installLogo_ = FindControl(L"installLogo");
    finishedLbl_ = FindControl<SkinUI::CSequenceLabelUI>(L"finishedLbl");
}

// Custom class names in the markup are resolved to the framework's sequence controls, such as the
// animated labels.
std::unique_ptr<SkinUI::CControlUI> CMainWnd::CreateCustomControl(std::wstring_view className) {
    return SkinUI::CreateSequenceControl(className);
}

// A close request on the progress page is swallowed unless the flow reports left(). Every other
// message reaches the base frame, including the launcher message after the flow has seen it.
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
    // The low four bits of a system command code are reserved by the system, so they are masked
    // off before comparing with the close command.
    if ((wParam & kSysCommandMask) == kSysCommandClose) {
        // Closing from the system menu, Alt+F4, Escape or the close button all end up in
        // OnCloseRequest.
        OnCloseRequest();
        return 0;
    }
    return SkinUI::CSkinFrame::OnSysCommand(message, wParam, lParam, handled);
}

MessageResult CMainWnd::FilterMessage(MessageId uMsg, WParam wParam, LParam lParam, bool& handled) {
    // Escape is turned into a system close command, so it takes the same path as the system menu.
    if (uMsg == kMsgKeyDown && wParam == kKeyEscape) {
        // Posted: the question opens after this key has been dealt with.
        PostMessage(kMsgSysCommand, kSysCommandClose, 0);
        handled = true;
        return 0;
    }
    return SkinUI::CSkinFrame::FilterMessage(uMsg, wParam, lParam, handled);
}

// The flow decides what a close means on the shown page, for example asking first. Without a flow,
// the window closes at once with result 1.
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
    // Timer messages still fall through to the base frame, because handled is left untouched.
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

// Without a main tab layout, the window counts as being on the start page.
int CMainWnd::ShownPage() const {
    return mainTabLt_ != nullptr ? mainTabLt_->GetCurSel() : quibex::kStartPage;
}
