/*
 * Drives one install attempt through up to three stages on worker threads: an optional silent
 * removal of an earlier install, then the package download, then running the installer. Start
 * builds the package path from the folder and creates a downloader of the configured kind and an
 * installer when none exist or the folder changed. It then either runs a copy of the earlier
 * uninstaller or begins downloading. Each stage reports through its own On...Event handler, which
 * first forwards every event to the window callback and then may start the next stage: a removal
 * success starts the download, and a download success starts the installer. The atomic stage_
 * decides races between those handlers and Leave, and stopping_ ends the product wait and keeps a
 * late removal success from starting a download.
 */
#include "install/CDownloadInstaller.h"

#include <utility>

#include "app/settings/InstallerSettings.h"
#include "download/CCurlDownloader.h"
#include "download/CMTCurlDownloader.h"
#include "download/CWinDownloader.h"
#include "install/InstallEvents.h"
#include "install/InstallPreparation.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Threads.h"
#include "utils/Folders.h"
#include "utils/Log.h"

namespace {

// The package path is folder + this prefix + product name + extension, e.g. folder C:\X and
// product P give C:\X\__Package_P.exe.
constexpr wchar_t kPackagePrefix[] = L"\\__Package_";
constexpr wchar_t kPackageExtension[] = L".exe";
// The earlier uninstaller is copied to this name in the temp folder and run from there; the copy
// is deleted once a verdict arrives or this object is destroyed.
constexpr wchar_t kUninstallerCopyName[] = L"Quibex_un_asa.exe";
constexpr wchar_t kProductExeName[] = L"Quibex.exe";
// Polling interval while a removal waits for the product to close.
constexpr uint32_t kProductPollMilliseconds = 100;
// Values of settings.DownloadType; any other value selects CCurlDownloader.
constexpr int kSystemDownloader = 2;
constexpr int kMultiPartDownloader = 3;

// The package of the previous clean-up, for the whole process.
std::wstring& RememberedPackagePath() {
    static std::wstring path;
    return path;
}

}  // namespace

CDownloadInstaller::CDownloadInstaller(DownloadEventCallback windowCallback, std::wstring url,
                                       std::wstring earlierUninstaller, std::wstring folder,
                                       bool desktopShortcut, bool quickStartShortcut,
                                       bool consoleUserIsAdmin)
    : url_(std::move(url)),
      earlierUninstaller_(std::move(earlierUninstaller)),
      folder_(std::move(folder)),
      desktopShortcut_(desktopShortcut),
      quickStartShortcut_(quickStartShortcut),
      consoleUserIsAdmin_(consoleUserIsAdmin),
      windowCallback_(std::move(windowCallback)) {}

// stopping_ is set first so the product wait loop exits and JoinAll can return; that thread may
// call uninstaller_->Start, so it must end before uninstaller_ is reset.
CDownloadInstaller::~CDownloadInstaller() {
    stopping_ = true;
    productWait_.JoinAll();
    // Each stage starts the next from its own worker: stop them in that order.
    uninstaller_.reset();
    downloader_.reset();
    installer_.reset();
    // Runs after the uninstaller that ran the copy has been destroyed.
    DeleteUninstallerCopy();
}

// Only stores the values; nothing takes effect until the next Start, which rebuilds the package
// path and reapplies them to the installer. processIsAdmin_ and language_ are set only here, not
// by the constructor.
void CDownloadInstaller::SetOptions(const std::wstring& url, const std::wstring& earlierUninstaller,
                                    const std::wstring& folder, bool desktopShortcut,
                                    bool quickStartShortcut, bool consoleUserIsAdmin,
                                    bool processIsAdmin, const std::wstring& language) {
    url_ = url;
    earlierUninstaller_ = earlierUninstaller;
    folder_ = folder;
    desktopShortcut_ = desktopShortcut;
    quickStartShortcut_ = quickStartShortcut;
    consoleUserIsAdmin_ = consoleUserIsAdmin;
    processIsAdmin_ = processIsAdmin;
    language_ = language;
}

// Returns empty when no temp folder is known, and CopyEarlierUninstaller then treats that as a
// failed copy.
std::wstring CDownloadInstaller::UninstallerCopyPath() {
    std::wstring temp = Utils::GetTempDir();
    if (temp.empty()) {
        return {};
    }
    if (temp.back() != L'\\') {
        temp += L'\\';
    }
    return temp + kUninstallerCopyName;
}

void CDownloadInstaller::Start() {
    const InstallerSettings& settings = InstallerSettings::Instance();
    packagePath_ = folder_ + kPackagePrefix + settings.ProductName + kPackageExtension;
    QUIBEX_LOG(L"CDownloadInstaller::Start", L"DL_TYPE=%d\r\n", settings.DownloadType);

    if (downloader_ && downloadPath_ != packagePath_) {
        // Another folder: its package comes with a downloader and an
        // installer of its own. The stages of the last attempt have ended.
        downloader_.reset();
        installer_.reset();
    }
    // downloadPath_ records which package this downloader writes, for the folder comparison on the
    // next Start.
    if (!downloader_) {
        downloadPath_ = packagePath_;
        auto onDownload = [this](int code, double value, const wchar_t* text) {
            OnDownloadEvent(code, value, text);
        };
        if (settings.DownloadType == kSystemDownloader) {
            downloader_ = std::make_unique<CWinDownloader>(onDownload, url_, packagePath_);
        } else if (settings.DownloadType == kMultiPartDownloader) {
            downloader_ = std::make_unique<CMTCurlDownloader>(onDownload, url_, packagePath_);
        } else {
            downloader_ = std::make_unique<CCurlDownloader>(onDownload, url_, packagePath_);
        }
    }
    // The package path is quoted so a folder with spaces stays one argument at the head of the
    // installer's command line.
    if (!installer_) {
        installer_ = std::make_unique<CInstaller>(
            [this](int code, double value, const wchar_t* text) {
                OnInstallerEvent(code, value, text);
            },
            L"\"" + packagePath_ + L"\"", folder_);
    }
    // Applied on every Start, also to an installer kept from an earlier attempt, so changes made
    // through SetOptions reach it.
    installer_->SetInstallDir(folder_);
    installer_->SetShortcuts(desktopShortcut_, quickStartShortcut_);
    installer_->SetAdminRights(consoleUserIsAdmin_, processIsAdmin_);
    installer_->SetLanguage(language_);

    // A removal runs only when the named uninstaller still exists; otherwise the download starts
    // directly.
    if (!earlierUninstaller_.empty() && platform::FileExists(earlierUninstaller_)) {
        // The previous removal has ended; its copy goes before a new one is made.
        uninstaller_.reset();
        DeleteUninstallerCopy();
        // When the copy fails this path is empty, and it still goes to the uninstaller, whose Run
        // checks that the file exists.
        const std::wstring copy = CopyEarlierUninstaller();
        uninstaller_ = std::make_unique<CUnInstaller>(
            [this](int code, double value, const wchar_t* text) {
                OnUninstallerEvent(code, value, text);
            },
            copy, platform::FolderPart(earlierUninstaller_));
        // Reset so that the first verdict of this removal counts in OnUninstallerEvent.
        removalDecided_ = false;
        stage_ = Stage::Other;  // no download runs while the removal does
        // With InsNew set and the product running, the removal waits until the product closes.
        if (settings.InsNew && IsProcessNameRunning(kProductExeName)) {
            // The window thread must keep painting while the user closes the product.
            if (productWait_.StartNew(this, [this](void*) {
                    RemoveWhenProductCloses();
                    return 0u;
                })) {
                return;
            }
            // No thread could be started, so the wait runs on the calling thread and blocks it
            // until the product closes or stopping_ is set.
            RemoveWhenProductCloses();
            return;
        }
        uninstaller_->Start();
        return;
    }
    StartDownload();
}

void CDownloadInstaller::StartDownload() {
    stage_ = Stage::Downloading;
    downloader_->Start();
}

// Succeeds only in the download stage. Moving to Left first means a DL_CODE_SUCCESS racing with it
// loses its compare-exchange and deletes the package instead of installing it. Returns false
// during a removal or an installation, which are not interrupted here.
bool CDownloadInstaller::Leave() {
    Stage downloading = Stage::Downloading;
    if (!stage_.compare_exchange_strong(downloading, Stage::Left)) {
        return false;
    }
    stopping_ = true;
    downloader_->Leave();
    return true;
}

std::wstring CDownloadInstaller::CopyEarlierUninstaller() {
    const std::wstring copy = UninstallerCopyPath();
    // The folder is this run's own: whatever lies there under the copy's
    // name is a leftover of ours, never someone else's program.
    if (!copy.empty()) {
        platform::DeleteFile(copy);
    }
    if (copy.empty() || !platform::CopyFile(earlierUninstaller_, copy, true)) {
        QUIBEX_LOG(L"CDownloadInstaller::Start", L"cannot copy the uninstaller to %s\r\n", copy);
        return {};
    }
    QUIBEX_LOG(L"CDownloadInstaller::Start", L"uninstaller copied to %s\r\n", copy);
    // Recorded only after a successful copy, so DeleteUninstallerCopy removes only a file this
    // object made.
    uninstallerCopy_ = copy;
    return copy;
}

void CDownloadInstaller::DeleteUninstallerCopy() {
    if (uninstallerCopy_.empty()) {
        return;
    }
    // A failure is only logged; the path is forgotten either way, so no later call tries again.
    if (!platform::DeleteFile(uninstallerCopy_)) {
        QUIBEX_LOG(L"CDownloadInstaller::DeleteUninstallerCopy", L"cannot delete %s\r\n",
                   uninstallerCopy_);
    }
    uninstallerCopy_.clear();
}

void CDownloadInstaller::RemoveWhenProductCloses() {
    // No time limit: the removal waits as long as the product stays open.
    while (!stopping_ && IsProcessNameRunning(kProductExeName)) {
        platform::Sleep(kProductPollMilliseconds);
    }
    // No removal starts once stopping_ has been set by Leave or the destructor.
    if (!stopping_) {
        uninstaller_->Start();
    }
}

// Deletes this attempt's package and the one recorded by the previous clean-up, then records this
// one for the next clean-up.
void CDownloadInstaller::CleanUpPackage() {
    platform::DeleteFile(packagePath_);
    std::wstring& remembered = RememberedPackagePath();
    if (!remembered.empty()) {
        platform::DeleteFile(remembered);
    }
    remembered = packagePath_;
}

void CDownloadInstaller::OnDownloadEvent(int code, double value, const wchar_t* text) {
    // Every event reaches the window before the stage logic below runs.
    if (windowCallback_) {
        windowCallback_(code, value, text);
    }
    switch (code) {
        case DL_CODE_START:
            // The target folder is created when the download starts; a failure is only logged and
            // the download goes on.
            if (!Utils::CreateDirectoryTree(folder_)) {
                QUIBEX_LOG(L"CDownloadInstaller::OnDownloadEvent", L"cannot create %s\r\n",
                           folder_);
            }
            QUIBEX_LOG(L"CDownloadInstaller::OnDownloadEvent", L"DL_CODE_START\r\n");
            break;
        case DL_CODE_PROGRESS:
            QUIBEX_LOG(L"CDownloadInstaller::OnDownloadEvent", L"DL_CODE_PROGRESS\r\n");
            break;
        case DL_CODE_SUCCESS:
            QUIBEX_LOG(L"CDownloadInstaller::OnDownloadEvent", L"DOWNLOAD_SUCCESS\r\n");
            if (Stage downloading = Stage::Downloading;
                !stage_.compare_exchange_strong(downloading, Stage::Installing)) {
                // The user left as the package arrived: nothing runs it.
                CleanUpPackage();
                break;
            }
            installer_->Start();
            QUIBEX_LOG(L"CDownloadInstaller::OnDownloadEvent", L"DL_CODE_SUCCESS\r\n");
            break;
        case DL_CODE_FAIL:
            // A failure during the download stage moves to Other and deletes the partial package;
            // after Leave the stage is already Left, so the file is kept.
            if (Stage downloading = Stage::Downloading;
                !stage_.compare_exchange_strong(downloading, Stage::Other)) {
                break;  // the user left: what was received stays
            }
            CleanUpPackage();
            QUIBEX_LOG(L"CDownloadInstaller::OnDownloadEvent", L"DL_CODE_FAIL\r\n");
            break;
        case DL_CODE_RETRY:
            QUIBEX_LOG(L"CDownloadInstaller::OnDownloadEvent", L"DL_CODE_RETRY\r\n");
            // A retry restarts the same downloader unless the user has left.
            if (stage_ != Stage::Left) {
                downloader_->Start();
            }
            break;
        default:
            break;
    }
}

void CDownloadInstaller::OnInstallerEvent(int code, double value, const wchar_t* text) {
    if (windowCallback_) {
        windowCallback_(code, value, text);
    }
    switch (code) {
        case IST_CODE_START:
            QUIBEX_LOG(L"CDownloadInstaller::OnInstallerEvent", L"IST_CODE_START\r\n");
            break;
        case IST_CODE_SUCCESS:
            // Both success and failure delete the package and record it for the next clean-up.
            CleanUpPackage();
            QUIBEX_LOG(L"CDownloadInstaller::OnInstallerEvent", L"INSTALL_SUCCESS\r\n");
            break;
        case IST_CODE_FAIL:
            CleanUpPackage();
            QUIBEX_LOG(L"CDownloadInstaller::OnInstallerEvent", L"IST_CODE_FAIL\r\n");
            break;
        default:
            break;
    }
}

void CDownloadInstaller::OnUninstallerEvent(int code, double value, const wchar_t* text) {
    if (windowCallback_) {
        windowCallback_(code, value, text);
    }
    // Success, failure and error are final verdicts; progress is not.
    bool verdict =
        code == UNIST_CODE_SUCCESS || code == UNIST_CODE_FAIL || code == UNIST_CODE_ERROR;
    if (verdict && removalDecided_) {
        // The uninstaller reads on until its child exits: a second verdict must
        // neither start a second download nor one after the removal failed.
        QUIBEX_LOG(L"CDownloadInstaller::OnUninstallerEvent", L"late verdict %d ignored\r\n", code);
        return;
    }
    removalDecided_ = removalDecided_ || verdict;
    if (verdict) {
        // Its work is done: the copy is not left behind for anyone to run.
        DeleteUninstallerCopy();
    }
    switch (code) {
        case UNIST_CODE_PROGRESS:
            QUIBEX_LOG(L"CDownloadInstaller::OnUninstallerEvent", L"UNIST_CODE_PROGRESS\r\n");
            break;
        case UNIST_CODE_SUCCESS:
            QUIBEX_LOG(L"CDownloadInstaller::OnUninstallerEvent", L"UNIST_CODE_SUCCESS\r\n");
            // A download follows only a successful removal, and only when an installer exists and
            // nothing is stopping; a failed or erroring removal ends the attempt with no download.
            if (installer_ && !stopping_) {
                StartDownload();
            }
            break;
        case UNIST_CODE_FAIL:
            QUIBEX_LOG(L"CDownloadInstaller::OnUninstallerEvent", L"UNIST_CODE_FAIL\r\n");
            break;
        case UNIST_CODE_ERROR:
            QUIBEX_LOG(L"CDownloadInstaller::OnUninstallerEvent", L"UNIST_CODE_ERROR\r\n");
            break;
        default:
            break;
    }
}
