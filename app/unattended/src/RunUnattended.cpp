/*
 * Runs one installation through InstallFlow on the main thread, without a window. The flow's
 * callback may fire on worker threads and only pushes into an EventQueue. Run pops each event,
 * passes it back into the flow and prints it, so every flow call stays on the main thread. Run
 * picks the folder, requests the install, answers a connectivity check when asked, starts the
 * pipeline and loops until a verdict. It then ends the pipeline, drains what is left and returns
 * the verdict as the status.
 */
#include "app/unattended/RunUnattended.h"

#include <iostream>
#include <string>

#include "EventQueue.h"
#include "app/unattended/EventLine.h"
#include "flow/InstallFlow.h"
#include "install/InstallPreparation.h"
#include "utils/CommandLine.h"
#include "utils/Log.h"

namespace {

constexpr wchar_t kUnattendedOption[] = L"-unattended";
constexpr wchar_t kInstallDirOption[] = L"-installdir";

// "-installdir" as a folder the installer's helpers take: "\" separates
// levels, no separator at the end.
std::wstring NormalizedFolder(std::wstring folder) {
    for (auto& c : folder) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    // Trailing separators are dropped, but a three-character root survives: "C:/Apps/" becomes
    // "C:\Apps", and "D:\" stays "D:\".
    while (folder.size() > 3 && folder.back() == L'\\') {
        folder.pop_back();
    }
    return folder;
}

class UnattendedRun {
public:
    // events_ is declared before flow_, so the queue already exists when flow_ receives the
    // callback that pushes into it.
    explicit UnattendedRun(std::ostream& out)
        : out_(out),
          flow_([this](int code, double value,
                       const wchar_t* text) { events_.Push(code, value, text); },
                quibex::FlowOptions{false, {}, {}, {}}) {}
    int Run(const CommandLineOptions& options);

private:
    void Print(const std::string& line) { out_ << line << '\n' << std::flush; }
    // The refusal a decision holds, printed; false when it holds none.
    bool Refused(const quibex::FlowDecision& decision) {
        if (!decision.prompt) {
            return false;
        }
        Print(FormatTextLine("refused", decision.prompt->text));
        return true;
    }
    void Handle(const EventRecord& event);
    void Finish();

    std::ostream& out_;
    EventQueue events_;
    quibex::InstallFlow flow_;
};

int UnattendedRun::Run(const CommandLineOptions& options) {
    std::wstring folder = NormalizedFolder(Utils::GetOptionText(options, kInstallDirOption));
    if (folder.empty()) {
        folder = flow_.DefaultFolder();
    }
    Print(FormatTextLine("folder", folder));

    quibex::FlowDecision decision = flow_.RequestInstall(folder, true, true);
    if (Refused(decision)) {
        return kUnattendedRefused;
    }
    if (decision.runConnectivityCheck) {
        uint32_t connectivity = 0;
        // Only the connectivity value reaches the flow; the call's own result is discarded.
        static_cast<void>(CheckInternet(&connectivity));
        if (Refused(flow_.OnConnectivityResult(connectivity))) {
            return kUnattendedRefused;
        }
    }
    if (!flow_.uninstallerToRemove().empty()) {
        Print(FormatTextLine("earlier", flow_.uninstallerToRemove()));
    }
    static_cast<void>(flow_.OnInstallNotify(true, quibex::kStartPage));

    // Pop blocks until a worker pushes. The loop leaves only after a handled event has given the
    // flow a verdict.
    while (!flow_.verdict()) {
        Handle(events_.Pop());
    }
    // The stages end (a child installer that lingers after its verdict
    // included); what they still said is printed too, but the first verdict
    // of the run stands.
    flow_.EndPipeline();
    // TryPop never waits, so this drains only what the stages pushed before EndPipeline returned.
    while (auto event = events_.TryPop()) {
        Handle(*event);
    }
    const int status = static_cast<int>(*flow_.verdict());
    Print("result " + std::to_string(status));
    return status;
}

void UnattendedRun::Handle(const EventRecord& event) {
    // The decision is taken before the line is printed, so Finish's record and start lines follow
    // the event that triggered them.
    quibex::FlowDecision decision = flow_.OnPipelineEvent(event.code, event.value, event.text);
    Print(FormatEventLine(event.code, event.value, event.text));
    if (decision.finish) {
        Finish();
    }
}

void UnattendedRun::Finish() {
    quibex::FinishOutcome outcome = flow_.FinishInstall();
    Print(FormatTextLine("recorded", outcome.folder));
    if (outcome.productStartWanted) {
        Print(FormatTextLine(outcome.productStarted ? "started" : "not-started",
                             outcome.productExePath));
    }
}

}  // namespace

bool IsUnattendedRequested(const CommandLineOptions& options) {
    return Utils::GetOptionBool(options, kUnattendedOption);
}

int RunUnattended(const CommandLineOptions& options, std::ostream& out) {
    QUIBEX_LOG(L"RunUnattended", L"unattended installation\r\n");
    UnattendedRun run(out);
    return run.Run(options);
}

int RunUnattended(const CommandLineOptions& options) {
    return RunUnattended(options, std::cout);
}
