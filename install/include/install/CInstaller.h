#pragma once
// Runs the downloaded package's installer as a hidden child with the
// installation choices on its command line, reads its status lines and turns
// them into IST_CODE_* events. Created once by the orchestrator; the setters
// are called before Start, and after Start the run's worker thread alone
// touches the object. Every run ends with one IST_CODE_SUCCESS or
// IST_CODE_FAIL.

#include <cstdint>
#include <memory>
#include <string>

#include "download/DownloadEvent.h"
#include "install/ChildRunner.h"

struct InstalledVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

class CInstaller {
public:
    // `packageCommand` is the package path in double quotes; `folder` may be empty.
    CInstaller(DownloadEventCallback callback, std::wstring packageCommand, std::wstring folder);
    ~CInstaller();
    CInstaller(const CInstaller&) = delete;
    CInstaller& operator=(const CInstaller&) = delete;

    void SetInstallDir(const std::wstring& folder) { folder_ = folder; }
    void SetShortcuts(bool desktop, bool quickStart);
    void SetAdminRights(bool consoleUserIsAdmin, bool processIsAdmin);
    void SetLanguage(const std::wstring& language) { language_ = language; }

    // Builds the command line and starts a run on a new worker ("ABDEF"),
    // after the previous run's worker has ended. Returns at once.
    void Start();

    // Handles every status line of `text`, sends its events, returns
    // kStatusUndecided, kStatusSucceeded or kStatusFailed (the last deciding
    // line wins).
    [[nodiscard]] int Parse(const wchar_t* text);

    const std::wstring& commandLine() const { return commandLine_; }
    int codePage() const { return codePage_; }
    InstalledVersion installedVersion() const { return version_; }

private:
    void BuildCommandLine();
    void Run();
    void SetCodePage(const std::wstring& word);
    void Send(int code, double value, const wchar_t* text);

    std::wstring packageCommand_;
    std::wstring folder_;
    std::wstring commandLine_;
    bool quickStartShortcut_ = false;
    bool desktopShortcut_ = false;
    int codePage_ = 0;
    InstalledVersion version_;
    bool consoleUserIsAdmin_ = false;
    bool processIsAdmin_ = true;
    std::wstring language_;
    quibex::ChildRunner runner_;
};
