/*
 * Carries out a FlowDecision on the wizard surface. A prompt is handled first, and its answer goes
 * back to InstallFlow; the decision that comes back is applied in full by recursion. After that
 * the decision's other parts run in a fixed order: progress, product name, page, custom install,
 * install notification, connectivity check, finish, and closing the window.
 */
#include "flow/WizardSurface.h"

namespace quibex {

namespace {

// The flow's next step after a question was answered; nothing for the
// message boxes, which ask nothing.
std::optional<FlowDecision> AnswerToFlow(InstallFlow& flow, PromptWindow window, int answer,
                                         WizardSurface& surface) {
    switch (window) {
        case PromptWindow::NetworkTip:
            return flow.OnNetworkPromptAnswer(answer, surface.CustomChoices());
        case PromptWindow::InstalledPathTip:
            return flow.OnEarlierInstallationAnswer(answer);
        case PromptWindow::ExitTip:
            return flow.OnExitAnswer(answer);
        case PromptWindow::MessageBox1:
        case PromptWindow::MessageBox2:
            break;
    }
    return std::nullopt;
}

}  // namespace

// A follow-up decision from a prompt answer is applied entirely before this decision's remaining
// parts, so this decision's page and close still come last.
void ApplyFlowDecision(InstallFlow& flow, const FlowDecision& decision, WizardSurface& surface) {
    if (decision.prompt) {
        const int answer = surface.ShowPrompt(*decision.prompt);
        // Message boxes give no follow-up, so their answer is only shown.
        if (auto next = AnswerToFlow(flow, decision.prompt->window, answer, surface)) {
            ApplyFlowDecision(flow, *next, surface);
        }
    }
    if (decision.progress) {
        surface.ShowProgress(*decision.progress);
    }
    if (decision.showProductName) {
        surface.ShowProductName();
    }
    if (decision.page) {
        surface.SelectPage(*decision.page);
    }
    if (decision.enableCustomInstall) {
        surface.EnableCustomInstall(*decision.enableCustomInstall);
    }
    if (decision.install != InstallNotification::None) {
        surface.SendInstall(decision.install);
    }
    if (decision.runConnectivityCheck) {
        surface.StartConnectivityCheck();
    }
    if (decision.finish) {
        surface.Finish();
    }
    // Closing comes last, after everything else has reached the window.
    if (decision.closeWindow) {
        surface.CloseWindow();
    }
}

}  // namespace quibex
