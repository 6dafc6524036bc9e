#pragma once
// Runs the uninstaller of an earlier installation (a copy outside its
// folder) as a hidden child, reads its status lines and turns them into
// UNIST_CODE_* events. Created by the orchestrator for each removal; after
// Start only the run's worker thread touches the object. A run ends with one
// UNIST_CODE_SUCCESS, UNIST_CODE_FAIL or UNIST_CODE_ERROR.

#include <memory>
#include <string>

#include "download/DownloadEvent.h"
#include "install/ChildRunner.h"

class CUnInstaller {
public:
    // `uninstallerPath` is the copy to run; `folder` the earlier installation.
    CUnInstaller(DownloadEventCallback callback, std::wstring uninstallerPath, std::wstring folder);
    ~CUnInstaller();
    CUnInstaller(const CUnInstaller&) = delete;
    CUnInstaller& operator=(const CUnInstaller&) = delete;

    // Builds the command line and starts the run on a worker ("UnInstaller").
    void Start();

    // Handles every status line of `text`, sends its events, returns
    // kStatusUndecided, kStatusSucceeded or kStatusFailed.
    [[nodiscard]] int Parse(const wchar_t* text);

    const std::wstring& commandLine() const { return commandLine_; }
    int codePage() const { return codePage_; }

private:
    void Run();
    void Send(int code, double value, const wchar_t* text);

    std::wstring commandLine_;
    std::wstring uninstallerPath_;
    std::wstring folder_;
    int codePage_ = 0;
    quibex::ChildRunner runner_;
};
