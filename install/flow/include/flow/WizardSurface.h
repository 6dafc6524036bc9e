#pragma once
// What the main window shows of the installation flow's decisions, and how a
// decision is applied to it: the prompt first (modal; its answer goes back
// to the flow and that decision is applied at once), then the progress, the
// product name, the page, the install button, the "install" notification,
// the finish and finally the closing of the window. Main thread only; the
// surface draws, the flow and this function never do.

#include "flow/FlowDecision.h"
#include "flow/InstallFlow.h"

namespace quibex {

class WizardSurface {
public:
    virtual ~WizardSurface() = default;

    // Shows the message window of `prompt` modally; its result (0, 1 or 2).
    virtual int ShowPrompt(const Prompt& prompt) = 0;
    virtual void ShowProgress(const ProgressDisplay& progress) = 0;
    virtual void ShowProductName() = 0;
    virtual void SelectPage(int page) = 0;
    virtual void EnableCustomInstall(bool enable) = 0;
    // Sends "install" to the window itself (queued or at once).
    virtual void SendInstall(InstallNotification notification) = 0;
    // Starts the connectivity check's thread; its result comes back as "checknet".
    virtual void StartConnectivityCheck() = 0;
    // Records the installation, starts the product, arms the two timers.
    virtual void Finish() = 0;
    virtual void CloseWindow() = 0;
    // The custom page as the network prompt's retry reads it.
    virtual CustomPageChoices CustomChoices() = 0;
};

// The one way a decision is applied: the main window and the flow's tests
// both call it.
void ApplyFlowDecision(InstallFlow& flow, const FlowDecision& decision, WizardSurface& surface);

}  // namespace quibex
