// The main window's side of an installation: the install button's
// hand-over, the connectivity check, the pipeline's events and how each
// decision of the flow shows.
#include "install/InstallRefusals.h"
#include "platform/Files.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "skinui/OptionUI.h"
#include "skinui/ProgressUI.h"
#include "skinui/TabLayoutUI.h"
#include "skinui/WindowUIManager.h"
#include "ui/CMainWnd.h"
#include "ui/PromptWindows.h"
#include "ui/WizardTexts.h"
#include "utils/pump/PumpMessages.h"

using namespace platform::ui;

namespace {

constexpr WParam kBringToFrontTimer = 10;
constexpr WParam kCloseTimer = 11;
constexpr wchar_t kConnectivityThreadName[] = L"ABDEF";
constexpr wchar_t kCheckingNetworkText[] = L"正在检测网络...";
// A finished bar of the skin's own, when the skin folder on disk has one.
constexpr wchar_t kFinishedBarImage[] = L"res\\mainWnd\\installPrg3.png";

}  // namespace

// Both folder helpers give an empty string before the flow exists.
std::wstring CMainWnd::GetDefaultInstallDir() {
    return flow_ ? flow_->DefaultFolder() : std::wstring();
}

// The typed text goes through the flow's CustomFolder, so the result can differ from what the
// field shows.
std::wstring CMainWnd::GetCustomInstallDir() {
    const std::wstring text = installDirEdit_ != nullptr ? installDirEdit_->GetText() : L"";
    return flow_ ? flow_->CustomFolder(text) : std::wstring();
}

std::wstring CMainWnd::GetInstallLanguageCode() const {
    return languageCode_;
}

// Returns true when the request was accepted for now: either queued to go ahead or waiting on a
// connectivity check. Any other decision, such as a refusal prompt, is still applied but returns
// false.
bool CMainWnd::StartInstall(const std::wstring& folder, bool desktopShortcut,
                            bool quickStartShortcut) {
    if (!flow_) {
        return false;
    }
    const quibex::FlowDecision decision = flow_->RequestInstall(
        folder, desktopShortcut, quickStartShortcut, GetInstallLanguageCode());
    Apply(decision);
    return decision.install == quibex::InstallNotification::GoAheadQueued ||
           decision.runConnectivityCheck;
}

void CMainWnd::OnInstallerEvent(WParam /*wParam*/, LParam lParam) {
    // lParam is the key of a record posted by the flow's callback. Take removes it, so each posted
    // event is handled at most once, and a key already taken or freed is ignored.
    std::unique_ptr<InstallerEventRecord> record = records_ ? records_->Take(lParam) : nullptr;
    if (!record || !flow_) {
        return;
    }
    Apply(flow_->OnPipelineEvent(record->code, record->value, record->text));
    // The event can change whether a download runs, which decides the title buttons on the
    // progress page.
    ShowTitleButtons();
}

// Every flow decision reaches the window through ApplyFlowDecision, which calls back into this
// window's Show*, SelectPage and similar methods.
void CMainWnd::Apply(const quibex::FlowDecision& decision) {
    if (flow_) {
        quibex::ApplyFlowDecision(*flow_, decision, *this);
    }
}

int CMainWnd::ShowPrompt(const quibex::Prompt& prompt) {
    return quibex::ShowPromptWindow(GetHWND(), prompt);
}

void CMainWnd::ShowProgress(const quibex::ProgressDisplay& progress) {
    if (progressLb_ != nullptr) {
        progressLb_->SetText(progress.text);
    }
    // The task bar tells the progress too.
    SetWindowText(GetHWND(), WizardText(kWizardTitleTextId, kWizardTitle) + L" - " +
                                 std::to_wstring(progress.percent) + L"%");
    if (installPrg_ != nullptr) {
        installPrg_->SetValue(progress.percent);
    }
}

void CMainWnd::ShowProductName() {
    if (installPrg_ != nullptr) {
        const std::wstring finishedBar =
            SkinUI::CWindowUIManager::GetResourcePath() + kFinishedBarImage;
        // An empty resource path means the skin is read from the archive. The image would then be
        // a relative path, looked up against the current folder, so it is not tried.
        if (!SkinUI::CWindowUIManager::GetResourcePath().empty() &&
            platform::FileExists(finishedBar)) {
            installPrg_->SetForeImage(finishedBar);
            installPrg_->Invalidate();
        }
    }
    if (softNameLbl_ != nullptr) {
        softNameLbl_->SetText(L"Quibex");
        softNameLbl_->SetVisible(true);
    }
}

void CMainWnd::SelectPage(int page) {
    if (mainTabLt_ != nullptr) {
        mainTabLt_->SelectItem(page);
    }
    // In the same frame as the page: the tab's own notification comes later,
    // and the progress page must never show with a close button.
    ShowTitleButtons();
}

void CMainWnd::EnableCustomInstall(bool enable) {
    if (customeInstallBtn_ != nullptr) {
        customeInstallBtn_->SetEnabled(enable);
    }
}

// The answer comes back as an "install" notification, with wParam 1 to go ahead and 0 for
// GiveUpNow. OnNotify hands it to OnInstallNotify.
void CMainWnd::SendInstall(quibex::InstallNotification notification) {
    const bool goAhead = notification != quibex::InstallNotification::GiveUpNow;
    const bool queued = notification == quibex::InstallNotification::GoAheadQueued;
    m_PaintManager.SendNotify(m_PaintManager.GetRoot(), L"install", goAhead ? 1 : 0, 0, queued);
}

// The early return keeps repeated calls with the same state from saving texts twice. The texts are
// saved in button order and restored in the same order, and a missing button is skipped both
// times. Example: going busy saves the default and custom button texts, then both show the
// checking text; going idle restores the first saved text to the default button and the second to
// the custom button.
void CMainWnd::ShowConnectivityCheckBusy(bool busy) {
    if (busy == connectivityBusy_) {
        return;
    }
    connectivityBusy_ = busy;
    for (SkinUI::CControlUI* button : {defaultInstallBtn_, customeInstallBtn_}) {
        if (button == nullptr) {
            continue;
        }
        if (busy) {
            busyButtonTexts_.push_back(button->GetText());
            button->SetText(WizardText(kCheckingNetworkTextId, kCheckingNetworkText));
        } else if (!busyButtonTexts_.empty()) {
            button->SetText(busyButtonTexts_.front());
            busyButtonTexts_.erase(busyButtonTexts_.begin());
        }
        // Disabled, a click is neither taken nor reported.
        button->SetEnabled(!busy);
    }
}

// Whether the check runs on the thread or inline here, the result arrives as a "checknet"
// notification with the connectivity value in wParam. OnNotify then passes it to the flow.
void CMainWnd::StartConnectivityCheck() {
    ShowConnectivityCheckBusy(true);
    // An earlier check is waited for first, so only one check thread exists and the unique_ptr
    // never drops a running thread.
    if (connectivityThread_) {
        connectivityThread_->WaitAndClose();
        connectivityThread_.reset();
    }
    connectivityThread_ = std::make_unique<Utils::Thread>(
        this, kConnectivityThreadName, [](void* parameter) -> uint32_t {
            auto* window = static_cast<CMainWnd*>(parameter);
            uint32_t connectivity = 0;
            static_cast<void>(CheckInternet(&connectivity));  // COM for the thread included
            window->m_PaintManager.SendNotify(window->m_PaintManager.GetRoot(), L"checknet",
                                              connectivity, 0, true);
            return 0;
        });
    // If the thread cannot start, the check runs inline and blocks this thread until it ends.
    if (connectivityThread_->Resume() < 0) {
        // No thread: the check runs here.
        connectivityThread_.reset();
        uint32_t connectivity = 0;
        static_cast<void>(CheckInternet(&connectivity));
        m_PaintManager.SendNotify(m_PaintManager.GetRoot(), L"checknet", connectivity, 0, true);
    }
}

void CMainWnd::Finish() {
    if (!flow_) {
        return;
    }
    // The flow gets a message pump callback, so the window keeps handling messages while the flow
    // waits. The optional delays arm root timers, which OnRootTimer handles in the notification
    // code.
    const quibex::FinishOutcome outcome = flow_->FinishInstall([this] { PumpMessagesBriefly(); });
    if (outcome.bringToFrontDelay) {
        m_PaintManager.SetTimer(m_PaintManager.GetRoot(), kBringToFrontTimer,
                                *outcome.bringToFrontDelay);
    }
    if (outcome.closeDelay) {
        m_PaintManager.SetTimer(m_PaintManager.GetRoot(), kCloseTimer, *outcome.closeDelay);
    }
}

void CMainWnd::CloseWindow() {
    Close(1);
}

// A missing shortcut checkbox counts as selected, so both shortcuts are asked for unless the skin
// shows the box unticked.
quibex::CustomPageChoices CMainWnd::CustomChoices() {
    quibex::CustomPageChoices choices;
    choices.folderText = installDirEdit_ != nullptr ? installDirEdit_->GetText() : L"";
    choices.desktopShortcut = createDSCb_ == nullptr || createDSCb_->IsSelected();
    choices.quickStartShortcut = createQSCb_ == nullptr || createQSCb_->IsSelected();
    choices.languageCode = GetInstallLanguageCode();
    return choices;
}

void CMainWnd::PumpMessagesBriefly() {
    Utils::PumpMessages(GetHWND());
}
