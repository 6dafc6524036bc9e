/*
 * Chooses the default install folder and decides whether an earlier install's uninstaller should
 * run.
 */
#include "install/InstallFolder.h"

#include "app/settings/InstallRecords.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {
constexpr wchar_t kAdminDataFolder[] = L"\\velmorin";
constexpr wchar_t kProductFolder[] = L"\\Quibex";
}  // namespace

// The earlier folder wins only when its uninstaller still exists. Otherwise an admin console user
// in an elevated process gets a folder under APPDATA, and anyone else, or an empty APPDATA, falls
// back to ProgramFilesX86 and then ProgramFiles.
std::wstring DefaultInstallDir(const std::wstring& earlierFolder,
                               const std::wstring& earlierUninstaller, const AdminRights& rights) {
    if (!earlierFolder.empty() && !earlierUninstaller.empty() &&
        platform::FileExists(earlierUninstaller)) {
        return earlierFolder;
    }
    std::wstring base;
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
    // If every base is empty, the result is just the product folder part, a path that starts with
    // a backslash.
    return base + kProductFolder;
}

std::wstring EarlierUninstallerToRemove(const std::wstring& earlierFolder,
                                        const std::wstring& earlierUninstaller,
                                        const std::wstring& folder) {
    // Returns empty, meaning no removal, when IsOverrideDisabled holds for this pair of folders.
    if (IsOverrideDisabled(earlierFolder, folder)) {
        return {};
    }
    return earlierUninstaller;
}
