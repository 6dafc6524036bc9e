// The main window's notifications and clicks.
#include "platform/Shell.h"
#include "platform/ui/FolderChooser.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/OptionUI.h"
#include "skinui/SequenceLabelUI.h"
#include "skinui/TabLayoutUI.h"
#include "skinui/WindowUIManager.h"
#include "ui/CMainWnd.h"
#include "ui/WizardTexts.h"

using namespace platform::ui;

namespace {

// These timer keys must equal the ones the install code arms in Finish.
constexpr platform::ui::WParam kBringToFrontTimer = 10;
constexpr platform::ui::WParam kCloseTimer = 11;
constexpr wchar_t kFolderBrowserTitle[] = L"选择一个文件夹";
constexpr wchar_t kNoFolderChooserText[] = L"没有可用的文件夹选择器，请在输入框中直接填写安装位置";
// The user agreement, opened by the agreement link (hidden in this skin).
constexpr wchar_t kAgreementAddress[] = L"https://www.quibex.invalid/agreement.html";

// What a page shows: the window background, and the title tab to select, where -1 leaves the
// current title tab.
struct PageLook {
    const wchar_t* background;
    int titlePage;  // -1: unchanged
};

// Any unknown page gets the start background and title tab 0.
PageLook LookOfPage(int page) {
    switch (page) {
        case quibex::kStartPage:
            return {L"res\\mainWnd\\bg1.png", 1};
        case quibex::kCustomPage:
            return {L"res\\mainWnd\\bg2.png", 1};
        case quibex::kProgressPage:
            return {L"res\\mainWnd\\bg3.png", -1};
        case quibex::kFinishedPage:
            return {L"res\\mainWnd\\bg4.png", 2};
        default:
            return {L"res\\mainWnd\\bg1.png", 0};
    }
}

// A control missing from the skin counts as whenAbsent.
bool IsSelected(const SkinUI::COptionUI* option, bool whenAbsent) {
    return option != nullptr ? option->IsSelected() : whenAbsent;
}

}  // namespace

// Every notification is also passed to the base frame after the window's own handling.
void CMainWnd::OnNotify(SkinUI::TNotifyMsg& msg) {
    if (msg.sType == L"selectchanged") {
        OnSelectChanged(msg.pSender);
    } else if (msg.sType == L"tabselect") {
        OnTabSelect();
    } else if (msg.sType == L"checknet") {
        if (flow_) {
            Apply(flow_->OnConnectivityResult(static_cast<uint32_t>(msg.wParam)));
        }
    } else if (msg.sType == L"install") {
        // The busy look ends before the flow sees the answer, so its decision acts on buttons that
        // are enabled again.
        ShowConnectivityCheckBusy(false);
        if (flow_) {
            Apply(flow_->OnInstallNotify(msg.wParam != 0, ShownPage()));
        }
    } else if (msg.sType == L"timer" && msg.pSender == m_PaintManager.GetRoot()) {
        OnRootTimer(msg.wParam);
    }
    SkinUI::CSkinFrame::OnNotify(msg);
}

void CMainWnd::OnSelectChanged(SkinUI::CControlUI* sender) {
    if (sender == nullptr) {
        return;
    }
    // The agreement box drives everything else. The link mirrors its state, and the custom button
    // needs both the agreement and the service box. A missing service box counts as accepted.
    if (sender == treatyCb_) {
        const bool accepted = treatyCb_->IsSelected();
        const bool service = IsSelected(serviceCb_, true);
        if (treatyBtn_ != nullptr) {
            treatyBtn_->Selected(accepted, true);
        }
        if (customeBtn_ != nullptr) {
            customeBtn_->SetEnabled(accepted && service);
        }
        // The warning tip is hidden once both are accepted. It is only shown again by a
        // default-install click without the agreement.
        if (accepted && service && tipLbl_ != nullptr) {
            tipLbl_->SetVisible(false);
        }
    } else if (sender == serviceCb_) {
        const bool service = serviceCb_->IsSelected();
        if (customeBtn_ != nullptr) {
            customeBtn_->SetEnabled(service && IsSelected(treatyCb_, true));
        }
        // The default install button depends on the service box alone. The agreement is checked
        // when it is clicked.
        if (defaultInstallBtn_ != nullptr) {
            defaultInstallBtn_->SetEnabled(service);
        }
    } else if (sender == treatyBtn_) {
        // The link never changes its own state.
        const bool accepted = IsSelected(treatyCb_, true);
        // Comparing first means the correction runs only when the states differ.
        if (treatyBtn_->IsSelected() != accepted) {
            treatyBtn_->Selected(accepted, false);
        }
    }
}

// Runs when the shown tab changes, whether through SelectPage or the skin itself.
void CMainWnd::OnTabSelect() {
    if (mainTabLt_ == nullptr) {
        return;
    }
    const int page = mainTabLt_->GetCurSel();
    const PageLook look = LookOfPage(page);
    if (winCtn_ != nullptr) {
        winCtn_->SetBkImage(look.background);
        winCtn_->Invalidate();
    }
    if (look.titlePage >= 0 && titleTabLt_ != nullptr) {
        titleTabLt_->SelectItem(look.titlePage);
    }
    // The progress animation runs only on the progress page. The finished page stops it and starts
    // its own animation.
    if (page == quibex::kProgressPage) {
        if (progressAnLb_ != nullptr) {
            progressAnLb_->StartSequence();
        }
    } else if (page == quibex::kFinishedPage) {
        if (progressAnLb_ != nullptr) {
            progressAnLb_->StopSequence();
        }
        if (finishedLbl_ != nullptr) {
            finishedLbl_->StartSequence();
        }
    }
    const bool installing = page == quibex::kProgressPage;
    // The progress page keeps the title with the percentage that ShowProgress writes.
    if (!installing) {
        SetWindowText(GetHWND(), WizardText(kWizardTitleTextId, kWizardTitle));
    }
    ShowTitleButtons();
    // The logo shows only while installing, and the back button only on the custom page.
    if (installLogo_ != nullptr) {
        installLogo_->SetVisible(installing);
    }
    if (backBtn_ != nullptr) {
        backBtn_->SetVisible(page == quibex::kCustomPage);
    }
    FocusMainButton(page);
}

// On the progress page the close button is always hidden, and the title group shows only while the
// flow reports a download. On any other page both show.
void CMainWnd::ShowTitleButtons() {
    const bool installing = ShownPage() == quibex::kProgressPage;
    const bool downloading = installing && flow_ && flow_->downloading();
    // Each is changed only when it differs (SetVisible does nothing then).
    if (titleGrpCtn_ != nullptr) {
        titleGrpCtn_->SetVisible(!installing || downloading);
    }
    if (closebtn_ != nullptr) {
        closebtn_->SetVisible(!installing);
    }
}

// The progress page has no main button. Focus is skipped when the button is hidden or disabled,
// for example the default install button while the service box is unticked or a network check
// runs.
void CMainWnd::FocusMainButton(int page) {
    SkinUI::CControlUI* main = nullptr;
    switch (page) {
        case quibex::kStartPage:
            main = defaultInstallBtn_;
            break;
        case quibex::kCustomPage:
            main = customeInstallBtn_;
            break;
        case quibex::kFinishedPage:
            main = openProduceBtn_;
            break;
        default:
            break;
    }
    if (main != nullptr && main->IsVisible() && main->IsEnabled()) {
        m_PaintManager.SetFocus(main, false);
    }
}

void CMainWnd::OnRootTimer(WParam key) {
    if (key == kBringToFrontTimer) {
        // Bring-to-front fires once: its timer is killed after the first tick.
        SetForegroundWindow(GetHWND());
        m_PaintManager.KillTimer(m_PaintManager.GetRoot(), kBringToFrontTimer);
    } else if (key == kCloseTimer) {
        // The close timer is killed before Close, so it cannot fire again while the window closes.
        m_PaintManager.KillTimer(m_PaintManager.GetRoot(), kCloseTimer);
        Close(1);
    }
}

void CMainWnd::OnClick(SkinUI::TNotifyMsg& msg) {
    SkinUI::CControlUI* sender = msg.pSender;
    const std::wstring name = sender != nullptr ? sender->GetName() : std::wstring();
    // Every click is reported to the flow by name first. A null sender reports an empty name.
    if (flow_) {
        flow_->ReportButtonClick(name);
    }
    if (name == L"defaultInstallBtn") {
        // The default install uses the default folder and both shortcuts. Without the agreement,
        // only the warning tip shows.
        if (IsSelected(treatyCb_, true)) {
            StartInstall(GetDefaultInstallDir(), true, true);
        } else if (tipLbl_ != nullptr) {
            tipLbl_->SetVisible(true);
        }
    } else if (name == L"customeBtn") {
        SelectPage(quibex::kCustomPage);
    } else if (name == L"treatyBtn") {
        static_cast<void>(platform::ShellOpen(kAgreementAddress, L"", L""));
    } else if (name == L"backBtn") {
        SelectPage(quibex::kStartPage);
    } else if (name == L"chDirBtn") {
        ChooseFolder();
    } else if (name == L"customeInstallBtn") {
        StartInstall(GetCustomInstallDir(), IsSelected(createDSCb_, true),
                     IsSelected(createQSCb_, true));
    } else if (name == L"openProduceBtn") {
        if (flow_) {
            // The window closes whether or not a flow exists to start the product.
            flow_->StartProductOnRequest([this] { PumpMessagesBriefly(); });
        }
        Close(1);
    } else if (name == L"closebtn") {
        OnCloseRequest();
    } else {
        SkinUI::CSkinFrame::OnClick(msg);
    }
}

void CMainWnd::ChooseFolder() {
    // The chooser opens at the typed text. A chosen folder goes through CustomFolder, the chooser
    // being unavailable brings a prompt asking the user to type the folder, and any other status
    // leaves the field unchanged.
    const std::wstring start = installDirEdit_ != nullptr ? installDirEdit_->GetText() : L"";
    const FolderChoice choice = platform::ui::ChooseFolder(
        GetHWND(), WizardText(kFolderBrowserTitleTextId, kFolderBrowserTitle), start);
    if (choice.status == FolderChoiceStatus::Chosen && installDirEdit_ != nullptr) {
        // The field shows the folder the installation will really use.
        installDirEdit_->SetText(flow_ ? flow_->CustomFolder(choice.folder) : choice.folder);
    } else if (choice.status == FolderChoiceStatus::Unavailable) {
        const quibex::Prompt prompt{quibex::PromptWindow::MessageBox2,
                                    WizardText(kPromptCaptionTextId, kPromptCaption),
                                    WizardText(kNoFolderChooserTextId, kNoFolderChooserText)};
        ShowPrompt(prompt);
    }
}
