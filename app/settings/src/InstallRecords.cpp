/*
 * Keeps the installation record and the files that go with an installation. The registry holds the
 * install folder and the uninstaller path: ReadInstallRecord reads them and WriteInstallRecord
 * writes them. WriteSetIni puts an ini file into the install folder, and IsOverrideDisabled later
 * reads that same ini back for a folder being installed over.
 */
#include "app/settings/InstallRecords.h"

#include "app/settings/RegistryHelpers.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Time.h"
#include "utils/Account.h"
#include "utils/Folders.h"
#include "utils/WideFormat.h"

namespace {

// "IsOverride" is read into a buffer of this many characters, zero included.
constexpr uint32_t kIsOverrideBufferChars = 20;

std::wstring SetIniPath(std::wstring_view folder) {
    return std::wstring(folder) + L"\\" + kSetIniName;
}

// Every field after the year is zero-padded to two digits, so month 3 and minute 5 print as 03 and
// 05. A formatting failure yields empty text.
std::wstring LocalTimeText() {
    const platform::SystemTime t = platform::LocalTime();
    return Utils::FormatWide(L"%d-%02d-%02d %02d:%02d:%02d",
                             {t.year, t.month, t.day, t.hour, t.minute, t.second})
        .value_or(std::wstring());
}

}  // namespace

// Plain concatenation with no separator inserted, unlike SetIniPath.
std::wstring DefaultUninstallEntryPoint(std::wstring_view folder) {
    return std::wstring(folder) + kDefaultUninstallerName;
}

void ReadInstallRecord(std::wstring& earlierFolder, std::wstring& earlierUninstaller) {
    earlierFolder.clear();
    earlierUninstaller.clear();
    if (!Utils::RegReadString(kInstallPathValue, earlierFolder)) {
        earlierFolder.clear();
    }
    if (!Utils::RegReadString(kUninstallEntryPointValue, earlierUninstaller)) {
        earlierUninstaller.clear();
    }
    // When only the folder was recorded, the uninstaller is derived from it. When neither was
    // recorded, both outputs stay empty.
    if (earlierUninstaller.empty() && !earlierFolder.empty()) {
        earlierUninstaller = DefaultUninstallEntryPoint(earlierFolder);
    }
}

void WriteInstallRecord(std::wstring_view installFolder, std::wstring_view uninstallEntryPoint) {
    // Failures are ignored: the installation itself is done.
    (void)Utils::RegWriteString(kInstallPathValue, installFolder);
    const std::wstring entryPoint = uninstallEntryPoint.empty()
                                        ? DefaultUninstallEntryPoint(installFolder)
                                        : std::wstring(uninstallEntryPoint);
    // The uninstaller value is stored only when that path is an existing file. Otherwise any value
    // the key held before stays as it was.
    if (platform::FileExists(entryPoint) && !platform::DirectoryExists(entryPoint)) {
        (void)Utils::RegWriteString(kUninstallEntryPointValue, entryPoint);
    }
}

std::wstring GetUserDataFolder() {
    std::wstring base;
    if (const auto appData = platform::GetEnvironmentVariable(L"APPDATA");
        appData && !appData->empty()) {
        base = *appData;
    } else {
        base = platform::GetSpecialFolder(platform::SpecialFolder::CommonDocuments);
    }
    return base + L"\\" + L"KeltoData" + L"\\" + L"Quibex";
}

void WriteSetIni(std::wstring_view installFolder) {
    const std::wstring exeFile = platform::FileNamePart(platform::ExecutablePath());
    const std::wstring iniPath = SetIniPath(installFolder);
    // No process locale is set here: worker threads may be formatting
    // numbers, and nothing written here depends on it.

    const std::wstring deviceId = Utils::NewGuidString();
    platform::WriteProfileString(L"Install", L"APPStore", exeFile.c_str(), iniPath);
    platform::WriteProfileString(L"Install", L"AppName", L"Quibex", iniPath);
    // A new GUID on every call, so writing the ini again replaces the device id.
    platform::WriteProfileString(L"Install", L"DeviceID", deviceId.c_str(), iniPath);

    const std::wstring dataFolder = GetUserDataFolder();
    // If the data folder cannot be created, the ini keeps the three Install keys but gets no
    // analytics path.
    if (!Utils::CreateDirectoryTree(dataFolder)) {
        return;
    }
    const std::wstring timeFile = dataFolder + kAnalyticsTimeFileName;
    platform::WriteProfileString(L"Install", L"KTUsageAnalyticsIni", timeFile.c_str(), iniPath);
    const std::wstring now = LocalTimeText();
    platform::WriteProfileString(L"Init", L"UpdateTime", now.c_str(), timeFile);
}

bool IsOverrideDisabled(std::wstring_view earlierFolder, std::wstring_view targetFolder) {
    const auto relative = platform::RelativePathTo(earlierFolder, targetFolder);
    // The earlier installation's ini counts only when both paths name the same folder. Any other
    // relation, or a failed comparison, allows overriding.
    if (!relative || *relative != L".") {
        return false;
    }
    const std::wstring value = platform::GetProfileString(
        L"Uninstall", L"IsOverride", L"true", SetIniPath(targetFolder), kIsOverrideBufferChars);
    // Exact match only: a missing key reads as "true", and text such as "False" does not disable.
    return value == L"false";
}
