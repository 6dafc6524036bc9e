#include "app/unattended/RunUnattended.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "EventQueue.h"
#include "analytics/installer/InstallEventReporter.h"
#include "app/settings/InstallRecords.h"
#include "app/settings/InstallerSettings.h"
#include "app/unattended/EventLine.h"
#include "download/DownloadEvent.h"
#include "install/CDownloadInstaller.h"
#include "install/InstallEvents.h"
#include "install/InstallPreparation.h"
#include "install/InstallationFacts.h"
#include "install/PackageFolderProbe.h"
#include "utils/Log.h"
#include "utils/Network.h"
#include "utils/Text.h"

namespace {

constexpr wchar_t kUnattendedOption[] = L"-unattended";
constexpr wchar_t kInstallDirOption[] = L"-installdir";
constexpr int kStartupWhenInstalled = 1;

// "-installdir" as a folder the installer's helpers take: "\" separates
// levels, no separator at the end.
std::wstring NormalizedFolder(std::wstring folder) {
    for (auto& c : folder) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    while (folder.size() > 3 && folder.back() == L'\\') {
        folder.pop_back();
    }
    return folder;
}

// The exit status an event ends the run with, or none while it goes on.
std::optional<int> FinalStatus(int code) {
    switch (code) {
        case IST_CODE_SUCCESS:
            return kUnattendedInstalled;
        case DL_CODE_FAIL:
            return kUnattendedDownloadFailed;
        case IST_CODE_FAIL:
            return kUnattendedInstallFailed;
        case UNIST_CODE_FAIL:
        case UNIST_CODE_ERROR:
            return kUnattendedEarlierNotRemoved;
        default:
            return std::nullopt;
    }
}

DownloadFailureFacts FactsOfDownloadFailure(const std::wstring& packagePath) {
    PackageFolderFacts folder = ProbePackageFolder(packagePath);
    uint32_t connectivity = 0;
    CheckInternet(&connectivity);
    DownloadFailureFacts facts;
    facts.freeGiB = folder.freeGiB;
    facts.writable = folder.writable;
    facts.networkCode = static_cast<int32_t>(connectivity);
    return facts;
}

class UnattendedRun {
public:
    explicit UnattendedRun(std::ostream& out)
        : out_(out), reporter_(InstallerSettings::Instance().GetAbGroup()) {}
    int Run(const CommandLineOptions& options);

private:
    void Print(const std::string& line) { out_ << line << '\n' << std::flush; }
    int Refuse(const std::wstring& text) {
        Print(FormatTextLine("refused", text));
        return kUnattendedRefused;
    }
    // Handles one event as the window would; the exit status when it ends the run.
    std::optional<int> Handle(const EventRecord& event);
    void Finish();

    std::ostream& out_;
    InstallEventReporter reporter_;
    EventQueue events_;
    InstallationFacts facts_;
    std::wstring packagePath_;
    bool finished_ = false;
};

int UnattendedRun::Run(const CommandLineOptions& options) {
    const InstallerSettings& settings = InstallerSettings::Instance();
    std::wstring earlierFolder;
    std::wstring earlierUninstaller;
    ReadInstallRecord(earlierFolder, earlierUninstaller);
    AdminRights rights = QueryAdminRights();

    std::wstring folder = NormalizedFolder(Utils::GetOptionText(options, kInstallDirOption));
    if (folder.empty()) {
        folder = DefaultInstallDir(earlierFolder, earlierUninstaller, rights);
    }
    Print(FormatTextLine("folder", folder));

    InstallRefusal refusal = CheckInstallStart(folder, settings.InsNew);
    if (refusal != InstallRefusal::None) {
        return Refuse(RefusalText(refusal, kNotEnoughSpaceFallbackText));
    }
    if (settings.IsCheckNet && !CheckInternet()) {
        return Refuse(kNoNetworkText);
    }
    std::wstring toRemove = EarlierUninstallerToRemove(earlierFolder, earlierUninstaller, folder);
    if (!toRemove.empty()) {
        Print(FormatTextLine("earlier", toRemove));
    }

    facts_.folder = folder;
    auto pipeline = std::make_unique<CDownloadInstaller>(
        [this](int code, double value, const wchar_t* text) { events_.Push(code, value, text); },
        L"", L"", L"", true, true, true);
    pipeline->SetOptions(settings.DownloadUrl, toRemove, folder, true, true,
                         rights.consoleUserIsAdmin, rights.processIsAdmin, L"");
    pipeline->Start();
    packagePath_ = pipeline->PackagePath();

    std::optional<int> status;
    while (!status) {
        status = Handle(events_.Pop());
    }
    // The stages end (a child installer that lingers after its verdict
    // included); what they still said is printed too, and as with the
    // status lines, the last verdict decides.
    pipeline.reset();
    while (auto event = events_.TryPop()) {
        if (auto later = Handle(*event)) {
            status = later;
        }
    }
    Print("result " + std::to_string(*status));
    return *status;
}

std::optional<int> UnattendedRun::Handle(const EventRecord& event) {
    DownloadFailureFacts failureFacts;
    if (event.code == DL_CODE_FAIL) {
        failureFacts = FactsOfDownloadFailure(packagePath_);
    }
    reporter_.OnEvent(event.code, event.value, event.text, failureFacts);
    Print(FormatEventLine(event.code, event.value, event.text));
    facts_.Take(event.code, event.value, event.text);
    if (event.code == IST_CODE_START) {
        WriteSetIni(facts_.folder);
    }
    if (event.code == IST_CODE_SUCCESS && !finished_) {
        finished_ = true;
        Finish();
    }
    return FinalStatus(event.code);
}

void UnattendedRun::Finish() {
    WriteFinishRecords(facts_);
    Print(FormatTextLine("recorded", facts_.folder));
    if (facts_.startupStyle == kStartupWhenInstalled) {
        if (RunProduct(facts_, {})) {
            Print(FormatTextLine("started", facts_.productExePath));
        } else {
            Print(FormatTextLine("not-started", facts_.productExePath));
        }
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
