#pragma once
// Turns the user's choices into one installation: removes an earlier
// installation with its own uninstaller when there is one, downloads the
// package with the downloader the settings select, runs the package's
// installer, deletes the package afterwards, and forwards every event of the
// three stages to the window callback (on the stage's worker thread, before
// its own handling). Created and used by the window thread; Start returns
// quickly. Under InsNew the removal of an earlier installation waits, on a
// thread of its own and without a time limit, until the running product has
// closed; destroying the orchestrator ends that wait.

#include <atomic>
#include <memory>
#include <string>

#include "download/CDownloader.h"
#include "download/DownloadEvent.h"
#include "install/CInstaller.h"
#include "install/CUnInstaller.h"
#include "utils/RunWorker.h"

class CDownloadInstaller {
public:
    CDownloadInstaller(DownloadEventCallback windowCallback, std::wstring url,
                       std::wstring earlierUninstaller, std::wstring folder, bool desktopShortcut,
                       bool quickStartShortcut, bool consoleUserIsAdmin);
    // Stops the stages in the order they start one another, then frees them.
    ~CDownloadInstaller();
    CDownloadInstaller(const CDownloadInstaller&) = delete;
    CDownloadInstaller& operator=(const CDownloadInstaller&) = delete;

    void SetOptions(const std::wstring& url, const std::wstring& earlierUninstaller,
                    const std::wstring& folder, bool desktopShortcut, bool quickStartShortcut,
                    bool consoleUserIsAdmin, bool processIsAdmin, const std::wstring& language);

    // Begins the pipeline; may be called again after a failure. Into the
    // same folder the downloader resumes what it received; into another
    // folder a new downloader and installer are made for its package.
    void Start();

    // The user leaves while the package downloads: the download stops
    // within a second or two, keeps what it received for the next installer,
    // and nothing starts after it. False, and nothing changes, when no
    // download runs: before it began (a removal runs), or once it ended (the
    // child installer runs or is about to).
    [[nodiscard]] bool Leave();

    // folder + "\__Package_Quibex.exe", set by Start.
    const std::wstring& PackagePath() const { return packagePath_; }
    // What the failing requests of the last download run met; read after
    // DL_CODE_FAIL reached the window.
    TransferFailure LastDownloadFailure() const {
        return downloader_ ? downloader_->LastFailure() : TransferFailure{};
    }
    // Private temporary folder + "\Quibex_un_asa.exe"; empty without that folder.
    static std::wstring UninstallerCopyPath();
    // The copy of the earlier uninstaller that the current removal runs;
    // empty when there is none (never made, or deleted after use).
    const std::wstring& UninstallerCopy() const { return uninstallerCopy_; }

private:
    void OnDownloadEvent(int code, double value, const wchar_t* text);
    void OnInstallerEvent(int code, double value, const wchar_t* text);
    void OnUninstallerEvent(int code, double value, const wchar_t* text);
    void CleanUpPackage();
    // Copies the earlier uninstaller into the private temporary folder;
    // empty when it cannot be copied there.
    std::wstring CopyEarlierUninstaller();
    void DeleteUninstallerCopy();
    // The removal's start after the product has closed (InsNew), on the waiting thread.
    void RemoveWhenProductCloses();

    std::unique_ptr<CUnInstaller> uninstaller_;
    std::unique_ptr<CDownloader> downloader_;
    std::unique_ptr<CInstaller> installer_;
    std::wstring url_;
    std::wstring earlierUninstaller_;
    std::wstring folder_;
    std::wstring packagePath_;
    // The package path the current downloader and installer were made for.
    std::wstring downloadPath_;
    std::wstring uninstallerCopy_;
    std::wstring language_;
    bool desktopShortcut_ = true;
    bool quickStartShortcut_ = true;
    bool consoleUserIsAdmin_ = true;
    bool processIsAdmin_ = true;
    // The first verdict of the current removal; a later one only reaches the window.
    bool removalDecided_ = false;
    DownloadEventCallback windowCallback_;
    // Set by the destructor: the wait for the product gives up, nothing starts.
    std::atomic<bool> stopping_{false};
    // Which stage runs; the download's end and the user's leaving race for it.
    enum class Stage { Other, Downloading, Installing, Left };
    std::atomic<Stage> stage_{Stage::Other};
    void StartDownload();
    // Last: joined first, before the stages it may start go away.
    quibex::RunWorker productWait_{L"ABDEF"};
};
