/*
 * Locates, reads and writes the per-user identity file, a profile file in three sections: Base
 * holds the ids and login state, UninstallInfo the application entries, and Local a cached
 * location. DetermineIdentityPaths runs first and fills the folder and file path in TrackerState;
 * SaveIdentity, WriteApplicationEntries and ReadCachedLocation do nothing while that path is
 * empty. LoadIdentity resets the identity fields, reads them back, and saves whenever it makes a
 * new id or meets another collector URL. Texts cross the ANSI code page in both directions.
 */
#include "analytics/tracker/IdentityStore.h"

#include <cstdlib>

#include "analytics/tracker/DeviceProperties.h"
#include "analytics/tracker/Utf8Text.h"
#include "platform/DebugOutput.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/SystemInfo.h"

namespace kelto::usage {

namespace {

// Room for an id of 255 bytes, the longest the analytics library takes: a
// login id cut short would be another identity after every start. A longer
// stored id is cut to a length the library still accepts.
constexpr uint32_t kIdentityReadBuffer = 256;
// A URL cut short never matches the collector in use, which logs the user
// out at every start.
constexpr uint32_t kUrlReadBuffer = 2048;
constexpr const wchar_t* kBase = L"Base";
constexpr const wchar_t* kUninstallInfo = L"UninstallInfo";
constexpr const wchar_t* kLocal = L"Local";

// The later searches split paths only at backslashes, so forward slashes are turned into
// backslashes first.
std::string WithBackslashes(std::string text) {
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    return text;
}

// Values arrive in UTF-16 and leave in the ANSI code page, the same page WriteText converts from.
std::string ReadText(const wchar_t* section, const wchar_t* key, const std::wstring& file,
                     uint32_t buffer = kIdentityReadBuffer) {
    return WideToAnsi(platform::GetProfileString(section, key, L"", file, buffer));
}

void WriteText(const wchar_t* section, const wchar_t* key, const std::string& value,
               const std::wstring& file) {
    const std::wstring wide = AnsiToWide(value);
    platform::WriteProfileString(section, key, wide.c_str(), file);
}

bool IsDrivePrefix(const std::string& level) {
    return level.size() == 2 && level[1] == ':';
}

// Windows 7 (6.1) and later keep per-user data in the local application data folder.
bool HasLocalAppData() {
    const platform::WindowsVersion v = platform::GetWindowsVersion();
    return v.major > 6 || (v.major == 6 && v.minor >= 1);
}

std::string SetIniValue() {
    std::string exe = WithBackslashes(WideToAnsi(platform::ExecutablePath()));
    const size_t lastSlash = exe.rfind('\\');
    const std::string setIni =
        (lastSlash == std::string::npos ? std::string() : exe.substr(0, lastSlash + 1)) +
        kSetIniName;
    const std::wstring wideSetIni = AnsiToWide(setIni);
    if (!platform::FileExists(wideSetIni)) {
        return {};
    }
    return WithBackslashes(WideToAnsi(platform::GetProfileString(
        L"Install", L"KTUsageAnalyticsIni", L"", wideSetIni, platform::kMaxPath)));
}

// The identity file named by a Set.ini must lie inside one of the user's
// data folders, each level of it a plain name.
bool IsInUserDataFolder(const std::string& ansiPath) {
    const std::wstring path = AnsiToWide(ansiPath);
    for (const platform::SpecialFolder folder :
         {platform::SpecialFolder::AppData, platform::SpecialFolder::LocalAppData,
          platform::SpecialFolder::CommonDocuments}) {
        if (platform::IsPlainPathBelow(path, platform::GetSpecialFolder(folder))) {
            return true;
        }
    }
    return false;
}

void LogRefused(const std::string& what, const std::string& value) {
    // OutputDebugString adds no line break of its own.
    platform::OutputDebugTextNarrow("[usage] " + what + " refused, it leaves its folder: " + value +
                                    "\n");
}

}  // namespace

// Creates the missing levels from the root down. For "C:\Data\App\" it skips the drive "C:", then
// makes "C:\Data" and "C:\Data\App"; empty levels from doubled or leading backslashes are also
// skipped. It returns false at the first level it cannot create, leaving the levels above it in
// place. An empty path returns false, and a path that already exists returns true at once.
bool CreateDirectoryLevels(const std::string& ansiPath) {
    if (ansiPath.empty()) {
        return false;
    }
    if (platform::DirectoryExists(AnsiToWide(ansiPath))) {
        return true;
    }
    size_t position = 0;
    while (position < ansiPath.size()) {
        size_t next = ansiPath.find('\\', position);
        if (next == std::string::npos) {
            next = ansiPath.size();
        }
        const std::string level = ansiPath.substr(0, next);
        position = next + 1;
        if (level.empty() || IsDrivePrefix(level)) {
            continue;
        }
        const std::wstring wide = AnsiToWide(level);
        if (platform::DirectoryExists(wide)) {
            continue;
        }
        if (!platform::CreateDirectory(wide)) {
            return false;
        }
    }
    return true;
}

// A configured value is used only when it holds a backslash and lies inside a user data folder; a
// bare file name also falls back to the default. The default is
// <folder>\KTLocal\<app>\<app>_<suffix>, in local application data from Windows 7 on and in common
// documents before that. An app name that is not a plain file name leaves both paths empty.
void DetermineIdentityPaths(TrackerState& state, const std::string& appName) {
    state.storageDirectory.clear();
    state.identityFilePath.clear();
    std::string configured = SetIniValue();
    if (!configured.empty() && configured.find('\\') != std::string::npos &&
        !IsInUserDataFolder(configured)) {
        // A Set.ini that anyone can put beside the program must not make the
        // tracker create folders or write files elsewhere.
        LogRefused("KTUsageAnalyticsIni", configured);
        configured.clear();
    }
    if (configured.empty() || configured.find('\\') == std::string::npos) {
        if (!platform::IsPlainFileName(AnsiToWide(appName))) {
            // No identity file then: the identity lives in memory only.
            LogRefused("app name", appName);
            return;
        }
        // No long/short name distinction here: the folder's own path is its short form.
        const platform::SpecialFolder folder = HasLocalAppData()
                                                   ? platform::SpecialFolder::LocalAppData
                                                   : platform::SpecialFolder::CommonDocuments;
        std::string base = WideToAnsi(platform::GetSpecialFolder(folder));
        std::string directory = base + "\\KTLocal\\";
        CreateDirectoryLevels(directory);
        directory += appName + "\\";
        CreateDirectoryLevels(directory);
        state.storageDirectory = directory;
        state.identityFilePath = directory + appName + "_" + kIdentityFileSuffix;
        return;
    }
    // The folder is everything up to and including the last backslash of the file path.
    state.storageDirectory = configured.substr(0, configured.rfind('\\') + 1);
    CreateDirectoryLevels(state.storageDirectory);
    state.identityFilePath = configured;
}

void LoadIdentity(TrackerState& state, const std::string& collectorUrl) {
    state.userId.clear();
    state.distinctId.clear();
    state.primaryDistinctId.clear();
    state.loggedIn = false;
    state.storedCollectorUrl.clear();

    const std::wstring file = AnsiToWide(state.identityFilePath);
    if (platform::FileExists(file)) {
        state.distinctId = ReadText(kBase, L"DistinctId", file);
        state.primaryDistinctId = ReadText(kBase, L"PrimaryDistinctId", file);
        // A file without PrimaryDistinctId takes the distinct id as its primary.
        if (state.primaryDistinctId.empty()) {
            state.primaryDistinctId = state.distinctId;
        }
        state.userId = ReadText(kBase, L"UserId", file);
        state.vipLevel =
            static_cast<int32_t>(platform::GetProfileInt(kBase, L"UserVipLevel", 0, file));
        // Only the exact text "OK" counts as logged in; SaveIdentity writes either "OK" or "NG".
        state.loggedIn = ReadText(kBase, L"isLogined", file) == "OK";
        state.storedCollectorUrl = ReadText(kBase, L"URL", file, kUrlReadBuffer);
    }
    // With no file or no stored id, a new GUID text becomes the distinct id and is saved at once.
    if (state.distinctId.empty()) {
        state.distinctId = NewGuidText();
        SaveIdentity(state);
    }
    // With a different collector, the user is logged out and the distinct id returns to the
    // primary one, so the device keeps one anonymous identity. A new GUID is made for both ids
    // only when no primary id exists.
    if (state.storedCollectorUrl != collectorUrl) {
        // Another collector: that identity belongs elsewhere, start over anonymously.
        state.userId.clear();
        state.loggedIn = false;
        if (state.primaryDistinctId.empty()) {
            state.distinctId = NewGuidText();
            state.primaryDistinctId = state.distinctId;
        } else {
            state.distinctId = state.primaryDistinctId;
        }
        state.storedCollectorUrl = collectorUrl;
        SaveIdentity(state);
    }
}

// Every Base value is written each time, so a value cleared in state overwrites the stored one.
// The Local location is written only when one is given and known.
void SaveIdentity(const TrackerState& state, const LocationInfo* location) {
    const std::wstring file = AnsiToWide(state.identityFilePath);
    if (file.empty()) {
        return;
    }
    WriteText(kBase, L"DistinctId", state.distinctId, file);
    WriteText(kBase, L"PrimaryDistinctId", state.primaryDistinctId, file);
    WriteText(kBase, L"UserId", state.userId, file);
    WriteText(kBase, L"UserVipLevel", std::to_string(state.vipLevel), file);
    WriteText(kBase, L"URL", state.storedCollectorUrl, file);
    WriteText(kBase, L"isLogined", state.loggedIn ? "OK" : "NG", file);
    if (location != nullptr && location->known()) {
        WriteText(kLocal, L"AssistIP", location->ip, file);
        WriteText(kLocal, L"country", location->country, file);
        WriteText(kLocal, L"countryCode", location->countryCode, file);
        WriteText(kLocal, L"province", location->province, file);
        WriteText(kLocal, L"City", location->city, file);
    }
}

void WriteApplicationEntries(const TrackerState& state, const std::string& appStore,
                             const std::string& appName, const std::string& appVersion) {
    const std::wstring file = AnsiToWide(state.identityFilePath);
    if (file.empty()) {
        return;
    }
    WriteText(kUninstallInfo, L"AppStore", appStore, file);
    WriteText(kUninstallInfo, L"AppName", appName, file);
    WriteText(kUninstallInfo, L"AppVersion", appVersion, file);
}

// Fills the location from the Local section that SaveIdentity writes. With no file, the current
// location stays as it was.
void ReadCachedLocation(TrackerState& state) {
    const std::wstring file = AnsiToWide(state.identityFilePath);
    if (file.empty() || !platform::FileExists(file)) {
        return;
    }
    state.location.ip = ReadText(kLocal, L"AssistIP", file);
    state.location.country = ReadText(kLocal, L"country", file);
    state.location.countryCode = ReadText(kLocal, L"countryCode", file);
    state.location.province = ReadText(kLocal, L"province", file);
    state.location.city = ReadText(kLocal, L"City", file);
}

}  // namespace kelto::usage
