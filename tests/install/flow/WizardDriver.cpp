/*
 * Plays the window's side of the install flow for tests. Each WizardSurface callback writes what a
 * user would see into the public view. Prompts are answered from the answers a test sets, or as a
 * closed window when none is set. Apply passes a FlowDecision to ApplyFlowDecision with this
 * driver as the surface, then drains the queued "install" notifications. Event and ClickInstall
 * feed the flow and route what it returns through Apply. Immediate notifications from SendInstall
 * run at once, nested inside the decision being applied.
 */
#include "WizardDriver.h"

namespace quibex::test {

namespace {

// Gives each prompt window its enumerator name for PromptLines; a value outside the listed
// enumerators gives "?".
const wchar_t* WindowName(PromptWindow window) {
    switch (window) {
        case PromptWindow::MessageBox1:
            return L"MessageBox1";
        case PromptWindow::MessageBox2:
            return L"MessageBox2";
        case PromptWindow::InstalledPathTip:
            return L"InstalledPathTip";
        case PromptWindow::NetworkTip:
            return L"NetworkTip";
        case PromptWindow::ExitTip:
            return L"ExitTip";
    }
    return L"?";
}

}  // namespace

std::vector<std::wstring> PromptLines(const std::vector<Prompt>& prompts) {
    std::vector<std::wstring> lines;
    for (const Prompt& prompt : prompts) {
        // Joins window, caption and text with colons, so a MessageBox2 with an empty caption and
        // the text "asked" reads "MessageBox2::asked".
        lines.push_back(std::wstring(WindowName(prompt.window)) + L":" + prompt.caption + L":" +
                        prompt.text);
    }
    return lines;
}

void WizardDriver::Apply(const FlowDecision& decision) {
    ApplyFlowDecision(flow_, decision, *this);
    // The window's queue delivers a queued "install" after the decision that sent it.
    while (!queuedInstalls_.empty()) {
        const bool goAhead = queuedInstalls_.front();
        queuedInstalls_.pop_front();
        // The page passed is view.page as the decision just applied left it. A notification queued
        // while draining is picked up by the same loop.
        ApplyFlowDecision(flow_, flow_.OnInstallNotify(goAhead, view.page), *this);
    }
}

void WizardDriver::Event(int code, double value, const std::wstring& text) {
    Apply(flow_.OnPipelineEvent(code, value, text));
}

void WizardDriver::ClickInstall() {
    flow_.ReportButtonClick(L"defaultInstallBtn");
    Apply(flow_.RequestInstall(flow_.DefaultFolder(), true, true));
}

int WizardDriver::ShowPrompt(const Prompt& prompt) {
    view.prompts.push_back(prompt);
    std::optional<int> answer;
    switch (prompt.window) {
        case PromptWindow::NetworkTip:
            answer = networkAnswer;
            break;
        case PromptWindow::InstalledPathTip:
            answer = earlierAnswer;
            break;
        case PromptWindow::ExitTip:
            answer = exitAnswer;
            break;
        case PromptWindow::MessageBox1:
        case PromptWindow::MessageBox2:
            break;
    }
    // MessageBox1 and MessageBox2 leave answer empty, so they and every unset answer return
    // kPromptClosed.
    return answer.value_or(kPromptClosed);
}

void WizardDriver::ShowProgress(const ProgressDisplay& progress) {
    view.percent = progress.percent;
    view.text = progress.text;
}

void WizardDriver::ShowProductName() {
    view.productNameShown = true;
}

void WizardDriver::SelectPage(int page) {
    view.page = page;
}

void WizardDriver::EnableCustomInstall(bool enable) {
    view.customInstallEnabled = enable;
}

void WizardDriver::SendInstall(InstallNotification notification) {
    switch (notification) {
        case InstallNotification::GoAheadQueued:
            queuedInstalls_.push_back(true);
            break;
        case InstallNotification::GoAheadNow:
        case InstallNotification::GiveUpNow:
            // Handled inside the ApplyFlowDecision call now running, unlike GoAheadQueued, which
            // waits for Apply's loop; GiveUpNow passes false.
            ApplyFlowDecision(
                flow_,
                flow_.OnInstallNotify(notification == InstallNotification::GoAheadNow, view.page),
                *this);
            break;
        case InstallNotification::None:
            break;
    }
}

void WizardDriver::StartConnectivityCheck() {
    view.connectivityCheckStarted = true;
}

void WizardDriver::Finish() {
    // duringProductStart is tested when FinishInstall runs the callback, so a test may leave it
    // empty.
    FinishOutcome outcome = flow_.FinishInstall([this] {
        if (duringProductStart) {
            duringProductStart();
        }
    });
    // The counters rise only on the flags FinishInstall returns, not on every Finish call.
    if (outcome.recorded) {
        ++view.finishes;
    }
    if (outcome.productStarted) {
        ++view.productStarts;
    }
}

void WizardDriver::CloseWindow() {
    view.closed = true;
}

CustomPageChoices WizardDriver::CustomChoices() {
    return customPage;
}

}  // namespace quibex::test
