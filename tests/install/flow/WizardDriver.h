#pragma once
// Plays the main window's part for the installation flow: a surface that
// records what a user would see, driven by the window's own
// ApplyFlowDecision, so a test reads the wizard's state after a sequence of
// events. "install" notifications are handled as the window handles them:
// at once, or for the queued one after the decision that sent it.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flow/InstallFlow.h"
#include "flow/WizardSurface.h"

namespace quibex::test {

struct WizardView {
    int page = kStartPage;
    int percent = 0;
    std::wstring text;
    std::vector<Prompt> prompts;
    bool productNameShown = false;
    std::optional<bool> customInstallEnabled;  // none: never changed
    bool closed = false;
    bool connectivityCheckStarted = false;
    int finishes = 0;       // FinishInstall calls that recorded the installation
    int productStarts = 0;  // product starts FinishInstall made
};

// A prompt window closed by its title bar answers this.
inline constexpr int kPromptClosed = 2;

class WizardDriver : private WizardSurface {
public:
    explicit WizardDriver(InstallFlow& flow) : flow_(flow) {}

    void Apply(const FlowDecision& decision);
    void Event(int code, double value = 0.0, const std::wstring& text = L"");
    // The install button with the default folder, as "立即安装" does.
    void ClickInstall();

    WizardView view;
    // The network prompt's answer (0 retry, 1 later, 2 closed); none: the user closes it.
    std::optional<int> networkAnswer;
    CustomPageChoices customPage;
    // The InstalledPathTip answer (0 install the newest, 1 open the installed one, 2 closed);
    // none: the user closes it.
    std::optional<int> earlierAnswer;
    // The ExitTip answer (0 "是", 1 "否", 2 closed); none: the user closes it.
    std::optional<int> exitAnswer;
    // Runs while the product start pumps the window's messages.
    std::function<void()> duringProductStart;

private:
    int ShowPrompt(const Prompt& prompt) override;
    void ShowProgress(const ProgressDisplay& progress) override;
    void ShowProductName() override;
    void SelectPage(int page) override;
    void EnableCustomInstall(bool enable) override;
    void SendInstall(InstallNotification notification) override;
    void StartConnectivityCheck() override;
    void Finish() override;
    void CloseWindow() override;
    CustomPageChoices CustomChoices() override;

    InstallFlow& flow_;
    // Queued "install" notifications not yet handled.
    std::deque<bool> queuedInstalls_;
};

// The prompt windows shown, in order, as "MessageBox1:<caption>:<text>" and so on.
std::vector<std::wstring> PromptLines(const std::vector<Prompt>& prompts);

}  // namespace quibex::test
