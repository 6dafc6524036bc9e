#pragma once
// The installer's main window: a skinned, borderless 600 by 400 four-page
// wizard ("MainWnd.xml" of the skin archive). Every decision comes from
// the installation flow (quibex::InstallFlow), which owns the orchestrator;
// the window applies the decisions to its controls, pages and prompts, and
// hands the pipeline's events, posted from the workers as WM_INSTALLER_EVENT,
// back to the flow on its own thread.
//
// Owned by the entry point; created, shown modally and destroyed on the
// main thread. The orchestrator's callback and the connectivity check run on
// workers and only post a record or queue a notification.

#include <memory>
#include <string>
#include <vector>

#include "flow/InstallFlow.h"
#include "flow/WizardSurface.h"
#include "skinui/SkinFrame.h"
#include "ui/InstallerEventRecord.h"
#include "ui/WizardTexts.h"
#include "utils/Thread.h"

namespace SkinUI {
class CButtonUI;
class CControlUI;
class CEditUI;
class CLabelUI;
class COptionUI;
class CProgressUI;
class CSequenceLabelUI;
class CTabLayoutUI;
}  // namespace SkinUI

// The launcher's private message: the downloader has been started.
inline constexpr platform::ui::MessageId kLauncherMessage = 0x4C8;  // WM_USER + 200

class CMainWnd : public SkinUI::CSkinFrame, private quibex::WizardSurface {
public:
    CMainWnd();
    ~CMainWnd() override;

    platform::ui::MessageResult HandleMessage(platform::ui::MessageId message,
                                              platform::ui::WParam wParam,
                                              platform::ui::LParam lParam) override;
    void OnInitWindow() override;
    void OnClick(SkinUI::TNotifyMsg& msg) override;
    platform::ui::MessageResult OnSysCommand(platform::ui::MessageId message,
                                             platform::ui::WParam wParam,
                                             platform::ui::LParam lParam, bool& handled) override;
    platform::ui::MessageResult OnOtherMessage(platform::ui::MessageId message,
                                               platform::ui::WParam wParam,
                                               platform::ui::LParam lParam, bool& handled) override;
    virtual platform::ui::MessageResult OnTimerMessage(platform::ui::MessageId message,
                                                       platform::ui::WParam wParam,
                                                       platform::ui::LParam lParam, bool& handled);
    // One posted pipeline event (lParam: its record), on the window thread.
    virtual void OnInstallerEvent(platform::ui::WParam wParam, platform::ui::LParam lParam);

    void OnNotify(SkinUI::TNotifyMsg& msg) override;
    // Escape asks to close, as the close button does.
    platform::ui::MessageResult FilterMessage(platform::ui::MessageId uMsg,
                                              platform::ui::WParam wParam,
                                              platform::ui::LParam lParam, bool& handled) override;
    std::unique_ptr<SkinUI::CControlUI> CreateCustomControl(std::wstring_view className) override;

    // The install button's checks and the hand-over to the orchestrator; true
    // when the installation goes on (queued "install" or the connectivity check).
    bool StartInstall(const std::wstring& folder, bool desktopShortcut, bool quickStartShortcut);
    std::wstring GetDefaultInstallDir();
    std::wstring GetCustomInstallDir();
    std::wstring GetInstallLanguageCode() const;

    // For tests: the flow this window applies.
    quibex::InstallFlow* FlowForTesting() { return flow_.get(); }

private:
    // WizardSurface: how a flow decision shows.
    int ShowPrompt(const quibex::Prompt& prompt) override;
    void ShowProgress(const quibex::ProgressDisplay& progress) override;
    void ShowProductName() override;
    void SelectPage(int page) override;
    void EnableCustomInstall(bool enable) override;
    void SendInstall(quibex::InstallNotification notification) override;
    void StartConnectivityCheck() override;
    void Finish() override;
    void CloseWindow() override;
    quibex::CustomPageChoices CustomChoices() override;

    void Apply(const quibex::FlowDecision& decision);
    // The interface language (command line, earlier installation, desktop
    // locale, Chinese), its texts registered and the title set.
    void ChooseLanguage();
    void FindControls();
    void OnTabSelect();
    // The title bar's buttons: both outside the installing page; there only
    // the minimise button, and only while the package downloads.
    void ShowTitleButtons();
    void OnSelectChanged(SkinUI::CControlUI* sender);
    void OnRootTimer(platform::ui::WParam key);
    void ChooseFolder();
    // The page's main button takes the keyboard focus when the page shows.
    void FocusMainButton(int page);
    // Alt+F4, the window manager's close and Escape: what the close button
    // does; on the installing page they ask only while the package
    // downloads; never while a prompt is up.
    void OnCloseRequest();
    // The install buttons while the connectivity check runs: disabled, saying so.
    void ShowConnectivityCheckBusy(bool busy);
    int ShownPage() const;
    void PumpMessagesBriefly();

    std::wstring languageCode_;  // the interface language, told to the child installer
    std::shared_ptr<PostedEventRecords> records_;
    std::unique_ptr<quibex::InstallFlow> flow_;
    std::unique_ptr<Utils::Thread> connectivityThread_;
    bool connectivityBusy_ = false;
    std::vector<std::wstring> busyButtonTexts_;  // in the order of the buttons

    SkinUI::CControlUI* winCtn_ = nullptr;
    SkinUI::CTabLayoutUI* titleTabLt_ = nullptr;
    SkinUI::CTabLayoutUI* mainTabLt_ = nullptr;
    SkinUI::CControlUI* defaultInstallBtn_ = nullptr;
    SkinUI::CControlUI* customeBtn_ = nullptr;
    SkinUI::COptionUI* treatyCb_ = nullptr;
    SkinUI::COptionUI* treatyBtn_ = nullptr;
    SkinUI::COptionUI* serviceCb_ = nullptr;
    SkinUI::CControlUI* tipLbl_ = nullptr;
    SkinUI::CControlUI* backBtn_ = nullptr;
    SkinUI::CControlUI* installDirEdit_ = nullptr;
    SkinUI::COptionUI* createDSCb_ = nullptr;
    SkinUI::COptionUI* createQSCb_ = nullptr;
    SkinUI::CControlUI* customeInstallBtn_ = nullptr;
    SkinUI::CSequenceLabelUI* progressAnLb_ = nullptr;
    SkinUI::CControlUI* progressLb_ = nullptr;
    SkinUI::CProgressUI* installPrg_ = nullptr;
    SkinUI::CControlUI* openProduceBtn_ = nullptr;
    SkinUI::CControlUI* titleGrpCtn_ = nullptr;
    SkinUI::CControlUI* closebtn_ = nullptr;
    SkinUI::CControlUI* softNameLbl_ = nullptr;
    SkinUI::CControlUI* installLogo_ = nullptr;
    SkinUI::CSequenceLabelUI* finishedLbl_ = nullptr;
};
