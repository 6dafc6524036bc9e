// How the window applies one decision of the flow: its fields in their
// declared order, and a question's answer applied at once, before the rest.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowMachine.h"
#include "flow/WizardSurface.h"

namespace quibex::test {
namespace {

// Writes down each call the window would make, in order.
class CallLog : public WizardSurface {
public:
    // Every ShowPrompt returns promptAnswer_, so each case picks the answer the flow reacts to.
    explicit CallLog(int promptAnswer) : promptAnswer_(promptAnswer) {}

    int ShowPrompt(const Prompt& prompt) override {
        calls.push_back(L"prompt " + prompt.text);
        return promptAnswer_;
    }
    void ShowProgress(const ProgressDisplay& progress) override {
        calls.push_back(L"progress " + std::to_wstring(progress.percent));
    }
    void ShowProductName() override { calls.push_back(L"product name"); }
    void SelectPage(int page) override { calls.push_back(L"page " + std::to_wstring(page)); }
    void EnableCustomInstall(bool enable) override {
        calls.push_back(enable ? L"enable install" : L"disable install");
    }
    // Any notification other than GiveUpNow is logged as "go ahead", so queued and immediate ones
    // are not told apart here.
    void SendInstall(InstallNotification notification) override {
        calls.push_back(notification == InstallNotification::GiveUpNow ? L"give up" : L"go ahead");
    }
    void StartConnectivityCheck() override { calls.push_back(L"connectivity check"); }
    void Finish() override { calls.push_back(L"finish"); }
    void CloseWindow() override { calls.push_back(L"close"); }
    // The network case's expected calls show the flow reading these choices just before "page 0".
    CustomPageChoices CustomChoices() override {
        calls.push_back(L"custom choices");
        return CustomPageChoices{};
    }

    std::vector<std::wstring> calls;

private:
    int promptAnswer_;
};

// Sets every field of a decision so the logged order covers them all; only the prompt's window
// differs between cases.
FlowDecision EveryField(PromptWindow window) {
    FlowDecision decision;
    decision.prompt = Prompt{window, L"", L"asked"};
    decision.progress = ProgressDisplay{50, L"half"};
    decision.showProductName = true;
    // kFinishedPage shows up as "page 3" in the expected log.
    decision.page = kFinishedPage;
    decision.enableCustomInstall = true;
    decision.install = InstallNotification::GiveUpNow;
    decision.runConnectivityCheck = true;
    decision.finish = true;
    decision.closeWindow = true;
    return decision;
}

struct ApplyCase {
    const char* what;
    PromptWindow window;
    int answer;
    std::vector<std::wstring> calls;
};

TEST_F(FlowMachine, ADecisionIsAppliedInTheOrderOfItsFieldsWithTheAnswerFirst) {
    // The calls from the fields after the prompt, in declaration order; every case ends with them,
    // after whatever the answer set off.
    const std::vector<std::wstring> rest = {
        L"progress 50", L"product name",       L"page 3", L"enable install",
        L"give up",     L"connectivity check", L"finish", L"close"};
    auto with = [&](std::vector<std::wstring> first) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    // Trace of the exit case: ShowPrompt logs "prompt asked", answer 0 logs "close" at once, then
    // the eight rest entries follow, including a second "close" from closeWindow.
    const ApplyCase cases[] = {
        {"a message box asks nothing", PromptWindow::MessageBox2, 0, with({L"prompt asked"})},
        {"the network prompt's 'later' returns to the start page", PromptWindow::NetworkTip, 1,
         with({L"prompt asked", L"custom choices", L"page 0"})},
        {"the exit question's 'yes' closes before anything else shows", PromptWindow::ExitTip, 0,
         with({L"prompt asked", L"close"})},
    };
    for (const ApplyCase& c : cases) {
        // A fresh flow for each case, so one case's answer cannot carry state into the next.
        auto flow = MakeFlow();
        CallLog surface(c.answer);
        ApplyFlowDecision(*flow, EveryField(c.window), surface);
        EXPECT_EQ(surface.calls, c.calls) << c.what;
    }
}

}  // namespace
}  // namespace quibex::test
