/*
 * Decides whether an install may start, and why not. Running copies of the product or its
 * uninstaller block anything but a new install. A folder without a drive letter, or one that
 * cannot be created, is invalid, and less than one GiB free on its drive is too little.
 * RefusalText turns the reason into a message, and CheckInternet reports connectivity with COM set
 * up only for the check.
 */
#include "install/InstallRefusals.h"

#include <algorithm>

#include "platform/Process.h"
#include "platform/SystemInfo.h"
#include "utils/Folders.h"
#include "utils/HardDiskManager.h"
#include "utils/Network.h"

namespace {

constexpr wchar_t kProductExeName[] = L"Quibex.exe";
constexpr wchar_t kUninstallerCopyName[] = L"Quibex_un_asa.exe";
constexpr double kRequiredGiB = 1.0;
constexpr double kBytesPerGiB = 1073741824.0;

// X:\... is a folder on a drive. Anything else would be made relative to
// the installer's working folder, or on a share whose free space is unknown.
bool IsFolderOnADrive(const std::wstring& folder) {
    // Example: "D:\Apps" passes, while "\\server\share", "Apps" and "D:Apps" fail.
    return folder.size() >= 3 &&
           ((folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z')) &&
           folder[1] == L':' && folder[2] == L'\\';
}

}  // namespace

bool IsProcessNameRunning(const std::wstring& exeFileName) {
    auto names = platform::RunningProcessNames();
    return std::find(names.begin(), names.end(), exeFileName) != names.end();
}

InstallRefusal CheckInstallStart(const std::wstring& folder, bool insNew) {
    // A new install (insNew) skips both process checks; otherwise the uninstaller copy is looked
    // for before the product.
    if (!insNew && IsProcessNameRunning(kUninstallerCopyName)) {
        return InstallRefusal::UninstallerCopyRunning;
    }
    if (!insNew && IsProcessNameRunning(kProductExeName)) {
        return InstallRefusal::ProductRunning;
    }
    if (!IsFolderOnADrive(folder) || !Utils::CreateDirectoryTree(folder)) {
        return InstallRefusal::InvalidFolder;
    }
    // The counters stay 0 when the drive cannot be asked: that refuses too.
    Utils::HardDiskManager disk;
    // Only the drive letter and colon are passed, e.g. "D:" from "D:\Apps".
    static_cast<void>(disk.CheckFreeSpace(folder.substr(0, 2)));
    if (static_cast<double>(disk.GetFreeBytesAvailable()) / kBytesPerGiB < kRequiredGiB) {
        return InstallRefusal::NotEnoughSpace;
    }
    return InstallRefusal::None;
}

std::wstring RefusalText(InstallRefusal refusal, const std::wstring& notEnoughSpaceText) {
    // The two running refusals share one message; None falls out of the switch and yields an empty
    // string.
    switch (refusal) {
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
    bool comReady = platform::InitializeCom();
    uint32_t connectivity = Utils::CheckNetwork();
    if (comReady) {
        platform::UninitializeCom();
    }
    if (result != nullptr) {
        *result = connectivity;
    }
    return Utils::NetworkReason(connectivity) == Utils::kNetworkReasonConnected;
}
