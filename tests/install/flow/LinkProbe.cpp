// A program made of the installation flow alone: what it needs at run time
// shows what the flow drags in.
#include "flow/InstallFlow.h"

int main() {
    quibex::InstallFlow flow([](int, double, const wchar_t*) {});
    quibex::FlowDecision decision = flow.RequestInstall(flow.DefaultFolder(), true, true);
    static_cast<void>(flow.OnPipelineEvent(2003, 1.0, L""));
    static_cast<void>(flow.FinishInstall());
    return decision.prompt ? 1 : 0;
}
