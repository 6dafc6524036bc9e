#pragma once
// A fresh machine for the installation flow: 10 GiB free on every drive,
// product starts logged instead of carried out, the settings back at their
// defaults, and a real package server whose package is no program, so a run
// the flow starts downloads at once and ends with a failed installation
// (its events go nowhere: the tests feed the flow the events they mean).

#include <filesystem>
#include <memory>
#include <string>

#include "EventRecorder.h"
#include "FreshMachine.h"
#include "WizardDriver.h"
#include "flow/InstallFlow.h"
#include "package_server/PackageServer.h"

namespace quibex::test {

inline constexpr wchar_t kEarlierFolder[] = L"C:\\Old\\Quibex";

class FlowMachine : public FreshMachine {
protected:
    void SetUp() override;
    void TearDown() override;

    // A flow on this machine; `clockMs` drives the time since the download
    // started; `languageText` gives the language table's texts.
    std::unique_ptr<InstallFlow> MakeFlow(bool reportsWizardViews = true,
                                          LanguageTextLookup languageText = {});
    // An earlier installation in the record (its folder exists, no uninstaller).
    void RecordEarlierInstallation();
    // Product start requests logged so far.
    int ProductStartsLogged() const;
    // A file at a Windows path of this machine.
    void PlaceFile(const std::wstring& windowsPath);

    // Waits until `runs` runs the flow started have ended (each with its
    // failed installation); false when they did not within a generous limit.
    bool WaitForRealRuns(size_t runs) const;

    uint64_t clockMs = 1000;
    // What the started runs really sent (the flow never sees it).
    EventRecorder realEvents;

private:
    std::unique_ptr<tools::PackageServer> server_;
    std::filesystem::path shellLog_;
};

}  // namespace quibex::test
