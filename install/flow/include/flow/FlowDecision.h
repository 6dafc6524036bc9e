#pragma once
// What the wizard must do after one step of the installation flow. The main
// window applies the fields in the order they are declared: the prompt
// first (modal), then the progress, the product name, the page, the
// install button, the "install" notification, the finish, the timers and
// finally the closing of the window. The unattended mode reads the same
// decisions without showing anything.

#include <cstdint>
#include <optional>
#include <string>

#include "flow/ProgressModel.h"

namespace quibex {

// The message windows of the wizard, by skin.
enum class PromptWindow {
    MessageBox1,       // "MessageBox1Wnd.xml": caption and text given
    MessageBox2,       // "MessageBox2Wnd.xml": caption and text given
    InstalledPathTip,  // "InstalledPathTipWnd.xml": texts of the skin; answer to
                       // OnEarlierInstallationAnswer
    NetworkTip,        // "NetworkTipWnd.xml": texts of the skin, the text given when not
                       // empty (the failure's cause); answer to OnNetworkPromptAnswer
    ExitTip,           // "ExitTipWnd.xml": texts of the skin; answer to OnExitAnswer
};

struct Prompt {
    PromptWindow window = PromptWindow::MessageBox1;
    std::wstring caption;  // empty for the skins with texts of their own
    std::wstring text;     // for a skin with a text of its own: replaces it when not empty
};

// The "install" notification the window sends itself.
enum class InstallNotification {
    None,
    GoAheadQueued,  // wParam 1, queued (the install button passed every check)
    GoAheadNow,     // wParam 1, sent at once (the connectivity check passed)
    GiveUpNow,      // wParam 0, sent at once (a check refused)
};

// mainTabLt pages.
inline constexpr int kStartPage = 0;
inline constexpr int kCustomPage = 1;
inline constexpr int kProgressPage = 2;
inline constexpr int kFinishedPage = 3;

struct FlowDecision {
    std::optional<Prompt> prompt;
    std::optional<ProgressDisplay> progress;  // progressLb text and installPrg value
    bool showProductName = false;             // softNameLbl := "Quibex", visible
    std::optional<int> page;                  // mainTabLt page
    std::optional<bool> enableCustomInstall;  // customeInstallBtn enabled or disabled
    InstallNotification install = InstallNotification::None;
    bool runConnectivityCheck =
        false;                 // start the check's thread; its result to OnConnectivityResult
    bool finish = false;       // call InstallFlow::FinishInstall now
    bool closeWindow = false;  // close with result 1
};

// What FinishInstall did, and the two timers the window starts.
struct FinishOutcome {
    bool recorded = false;            // the registry record and "set.ini" were written
    std::wstring folder;              // recorded in the registry and "set.ini"
    bool productStartWanted = false;  // the package asked to start the product now
    bool productStarted = false;
    std::wstring productExePath;
    std::optional<uint32_t> bringToFrontDelay;  // timer key 10, milliseconds
    std::optional<uint32_t> closeDelay;         // timer key 11, milliseconds
};

}  // namespace quibex
