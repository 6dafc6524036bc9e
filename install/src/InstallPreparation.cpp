/*
 * Prepares an install before any file is written. It picks a default install folder from an
 * earlier install record or from the user's rights, and refuses to start while the product or its
 * uninstaller copy is running, when the folder is not on a drive or cannot be created, or when its
 * drive lacks space. It maps each refusal to its message and checks connectivity.
 * CheckInstallStart runs its tests in a fixed order, so the first failing one is the reason
 * reported.
 */
#include "install/InstallPreparation.h"

#include <algorithm>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SystemInfo.h"
#include "settings/InstallRecords.h"
#include "utils/Account.h"
#include "utils/Folders.h"
#include "utils/HardDiskManager.h"
#include "utils/Network.h"

namespace {

constexpr wchar_t kProductExeName[] = L"Quibex.exe";
constexpr wchar_t kUninstallerCopyName[] = L"Quibex_un_asa.exe";
constexpr wchar_t kAdminDataFolder[] = L"\\velmorin";
constexpr wchar_t kProductFolder[] = L"\\Quibex";
constexpr double kRequiredGiB = 1.0;
constexpr double kBytesPerGiB = 1073741824.0;

// X:\... is a folder on a drive. Anything else would be made relative to
// the installer's working folder, or on a share whose free space is unknown.
bool IsFolderOnADrive(const std::wstring& folder) {
    return folder.size() >= 3 &&
           ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z')) &&
           folder[1] == L':' && folder[2] == L'\\';
}

}  // namespace

AdminRights QueryAdminRights() {
    AdminRights rights;
    std::wstring user;
    // The console user counts as admin only when its name could be read; a failed lookup gives
    // false without calling IsAdminAccount.
    rights.consoleUserIsAdmin = Utils::GetConsoleUserName(user) && Utils::IsAdminAccount(user);
    rights.processIsAdmin = Utils::IsRunAsAdmin();
    return rights;
}

std::wstring DefaultInstallDir(const std::wstring& earlierFolder,
                               const std::wstring& earlierUninstaller, const AdminRights& rights) {
    // An earlier folder is reused only while its uninstaller file still exists; otherwise it is
    // treated as gone and a fresh default is built.
    if (!earlierFolder.empty() && !earlierUninstaller.empty() &&
        platform::FileExists(earlierUninstaller)) {
        return earlierFolder;
    }
    std::wstring base;
    // Only an admin console user in an elevated process installs under APPDATA; an unset or empty
    // APPDATA falls through to the program files folders, the 32-bit one first.
    if (rights.consoleUserIsAdmin && rights.processIsAdmin) {
        if (auto appData = platform::GetEnvironmentVariable(L"APPDATA");
            appData && !appData->empty()) {
            base = *appData + kAdminDataFolder;
        }
    }
    if (base.empty()) {
        base = platform::GetSpecialFolder(platform::SpecialFolder::ProgramFilesX86);
    }
    if (base.empty()) {
        base = platform::GetSpecialFolder(platform::SpecialFolder::ProgramFiles);
    }
    return base + kProductFolder;
}

bool IsProcessNameRunning(const std::wstring& exeFileName) {
    auto names = platform::RunningProcessNames();
    return std::find(names.begin(), names.end(), exeFileName) != names.end();
}

InstallRefusal CheckInstallStart(const std::wstring& folder, bool insNew) {
    // insNew skips both running checks; the uninstaller copy is tested first, so when both run the
    // refusal is UninstallerCopyRunning.
    if (!insNew && IsProcessNameRunning(kUninstallerCopyName)) {
        return InstallRefusal::UninstallerCopyRunning;
    }
    if (!insNew && IsProcessNameRunning(kProductExeName)) {
        return InstallRefusal::ProductRunning;
    }
    // The drive test comes first, so a relative path is never created under the working folder;
    // the tree is then created so that its drive can be asked below.
    if (!IsFolderOnADrive(folder) || !Utils::CreateDirectoryTree(folder)) {
        return InstallRefusal::InvalidFolder;
    }
    // The counters stay 0 when the drive cannot be asked: that refuses too.
    Utils::HardDiskManager disk;
    static_cast<void>(disk.CheckFreeSpace(folder.substr(0, 2)));
    // Example: 536870912 bytes free divides to 0.5 GiB, which is below 1.0, so the install is
    // refused.
    if (static_cast<double>(disk.GetFreeBytesAvailable()) / kBytesPerGiB < kRequiredGiB) {
        return InstallRefusal::NotEnoughSpace;
    }
    return InstallRefusal::None;
}

std::wstring RefusalText(InstallRefusal refusal, const std::wstring& notEnoughSpaceText) {
    switch (refusal) {
        // Both running refusals share one message; None leaves the switch and yields an empty
        // string.
        case InstallRefusal::UninstallerCopyRunning:
        case InstallRefusal::ProductRunning:
            return kProductRunningText;
        case InstallRefusal::InvalidFolder:
            return kInvalidFolderText;
        case InstallRefusal::NotEnoughSpace:
            return notEnoughSpaceText;
        case InstallRefusal::None:
            break;
    }
    return {};
}

bool CheckInternet(uint32_t* result) {
    // COM is uninitialized only when this call initialized it, which keeps the two calls paired.
    bool comReady = platform::InitializeCom();
    uint32_t connectivity = Utils::CheckNetwork();
    if (comReady) {
        platform::UninitializeCom();
    }
    // The raw connectivity value goes to the caller only when asked for; the result is true only
    // when its reason is connected.
    if (result != nullptr) {
        *result = connectivity;
    }
    return Utils::NetworkReason(connectivity) == Utils::kNetworkReasonConnected;
}

std::wstring EarlierUninstallerToRemove(const std::wstring& earlierFolder,
                                        const std::wstring& earlierUninstaller,
                                        const std::wstring& folder) {
    // Returns no path when IsOverrideDisabled holds for the earlier and new folders, so nothing is
    // removed; otherwise the earlier uninstaller is named.
    if (IsOverrideDisabled(earlierFolder, folder)) {
        return {};
    }
    return earlierUninstaller;
}
