#pragma once
// Plays the main window's part for the installation flow: applies each
// decision the way the window applies it to its controls (prompt, progress,
// page, "install" notification, finish, closing) and keeps what a user would
// see, so a test reads the wizard's state after a sequence of events.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flow/InstallFlow.h"

namespace quibex::test {

struct WizardView {
    int page = kStartPage;
    int percent = 0;
    std::wstring text;
    std::vector<Prompt> prompts;
    bool productNameShown = false;
    bool closed = false;
    bool connectivityCheckStarted = false;
    int finishes = 0;       // FinishInstall calls that recorded the installation
    int productStarts = 0;  // product starts FinishInstall made
};

class WizardDriver {
public:
    explicit WizardDriver(InstallFlow& flow) : flow_(flow) {}

    void Apply(const FlowDecision& decision);
    void Event(int code, double value = 0.0, const std::wstring& text = L"");
    // The install button with the default folder, as "立即安装" does.
    void ClickInstall();

    WizardView view;
    // The network prompt's answer (0 retry, 1 later, 2 closed); none: the prompt stays unanswered.
    std::optional<int> networkAnswer;
    CustomPageChoices customPage;
    // The InstalledPathTip answer (0 install the newest, 1 open the installed one, 2 closed).
    std::optional<int> earlierAnswer;
    // The ExitTip answer (0 "是", 1 "否", 2 closed).
    std::optional<int> exitAnswer;
    // Runs while the product start pumps the window's messages.
    std::function<void()> duringProductStart;

private:
    InstallFlow& flow_;
};

// The prompt windows shown, in order, as "MessageBox1:<caption>:<text>" and so on.
std::vector<std::wstring> PromptLines(const std::vector<Prompt>& prompts);

}  // namespace quibex::test
