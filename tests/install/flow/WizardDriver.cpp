#include "WizardDriver.h"

namespace quibex::test {

namespace {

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
        lines.push_back(std::wstring(WindowName(prompt.window)) + L":" + prompt.caption + L":" +
                        prompt.text);
    }
    return lines;
}

void WizardDriver::Apply(const FlowDecision& decision) {
    if (decision.prompt) {
        view.prompts.push_back(*decision.prompt);
        if (decision.prompt->window == PromptWindow::NetworkTip && networkAnswer) {
            Apply(flow_.OnNetworkPromptAnswer(*networkAnswer, customPage));
        }
        if (decision.prompt->window == PromptWindow::ExitTip && exitAnswer) {
            Apply(flow_.OnExitAnswer(*exitAnswer));
        }
        if (decision.prompt->window == PromptWindow::InstalledPathTip && earlierAnswer) {
            Apply(flow_.OnEarlierInstallationAnswer(*earlierAnswer));
        }
    }
    if (decision.progress) {
        view.percent = decision.progress->percent;
        view.text = decision.progress->text;
    }
    if (decision.showProductName) {
        view.productNameShown = true;
    }
    if (decision.page) {
        view.page = *decision.page;
    }
    if (decision.runConnectivityCheck) {
        view.connectivityCheckStarted = true;
    }
    switch (decision.install) {
        case InstallNotification::GoAheadQueued:
        case InstallNotification::GoAheadNow:
            Apply(flow_.OnInstallNotify(true, view.page));
            break;
        case InstallNotification::GiveUpNow:
            Apply(flow_.OnInstallNotify(false, view.page));
            break;
        case InstallNotification::None:
            break;
    }
    if (decision.finish) {
        FinishOutcome outcome = flow_.FinishInstall([this] {
            if (duringProductStart) {
                duringProductStart();
            }
        });
        if (outcome.recorded) {
            ++view.finishes;
        }
        if (outcome.productStarted) {
            ++view.productStarts;
        }
    }
    if (decision.closeWindow) {
        view.closed = true;
    }
}

void WizardDriver::Event(int code, double value, const std::wstring& text) {
    Apply(flow_.OnPipelineEvent(code, value, text));
}

void WizardDriver::ClickInstall() {
    flow_.ReportButtonClick(L"defaultInstallBtn");
    Apply(flow_.RequestInstall(flow_.DefaultFolder(), true, true));
}

}  // namespace quibex::test
