/*
 * Works out the host folder of the emulated system root from the environment and lays out its
 * Windows folders once per root in this process. It finds the user's account name and builds the
 * standard Windows folder paths under C:, where only the user's name varies. SystemRootOf takes
 * any variable lookup, while SystemRoot uses the process environment and also prepares the
 * folders.
 */
#include "Machine.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "TextCodec.h"
#include "platform/SystemInfo.h"

namespace platform::detail {

namespace {

std::string DefaultSystemRoot(const VariableLookup& lookup) {
    std::string base;
    // XDG_DATA_HOME is used only when absolute. Otherwise HOME/.local/share is used, and /tmp when
    // HOME is unset or empty. Example: HOME=/h gives "/h/.local/share" plus the fixed suffix.
    if (const char* xdg = lookup("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = lookup("HOME"); home != nullptr && home[0] != '\0') {
        base = std::string(home) + "/.local/share";
    } else {
        base = "/tmp";
    }
    return base + "/quibex/sysroot";
}

std::string StripTrailingSlashes(std::string path) {
    // A lone "/" is kept.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

void CreateStandardFolders(const std::string& root, const std::string& user) {
    const std::string driveC = root + "/drive_c";
    const std::vector<std::string> folders = {
        driveC + "/Windows/System32",
        driveC + "/Users/" + user + "/AppData/Roaming",
        driveC + "/Users/" + user + "/AppData/Local/Temp",
        driveC + "/Users/Public/Documents",
        driveC + "/Program Files",
        driveC + "/Program Files (x86)",
        driveC + "/ProgramData",
    };
    for (const auto& folder : folders) {
        std::error_code ignored;
        // Errors are ignored, so a folder that cannot be created is simply missing later.
        std::filesystem::create_directories(folder, ignored);
    }
}

std::wstring UserW() {
    return Utf8ToWideLossy(MachineUserName());
}

}  // namespace

const char* HostVariable(const char* name) {
    return std::getenv(name);
}

std::string SystemRootOf(const VariableLookup& lookup) {
    const char* configured = lookup("QUIBEX_SYSROOT");
    std::string root = (configured != nullptr && configured[0] != '\0')
                           ? StripTrailingSlashes(configured)
                           : DefaultSystemRoot(lookup);
    // root is never empty here: the default always has text, and stripping keeps at least one
    // character. A relative setting such as "root/" becomes "root" and is then made absolute
    // against the current folder.
    if (root.front() != '/') {
        std::error_code ignored;
        root = std::filesystem::absolute(root, ignored).lexically_normal().string();
        root = StripTrailingSlashes(root);
    }
    return root;
}

// The root is worked out again on every call. If the environment changes, a new root is prepared
// the first time it appears, under the mutex.
std::string SystemRoot() {
    const std::string root = SystemRootOf(&HostVariable);
    static std::mutex mutex;
    static std::set<std::string> prepared;
    std::lock_guard lock(mutex);
    if (prepared.insert(root).second) {
        CreateStandardFolders(root, MachineUserName());
    }
    return root;
}

std::string MachineUserName() {
    // If 16 KiB is too small for the entry, getpwuid_r fails, and the USER variable is used
    // instead.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0') {
        return found->pw_name;
    }
    if (const char* user = HostVariable("USER"); user != nullptr && user[0] != '\0') {
        return user;
    }
    // The last fallback when neither the account entry nor USER names a user.
    return "user";
}

std::wstring ProfileFolder() {
    return L"C:\\Users\\" + UserW();
}
std::wstring RoamingAppDataFolder() {
    return ProfileFolder() + L"\\AppData\\Roaming";
}
std::wstring LocalAppDataFolder() {
    return ProfileFolder() + L"\\AppData\\Local";
}
std::wstring TempFolder() {
    return LocalAppDataFolder() + L"\\Temp";
}
std::wstring PublicFolder() {
    return L"C:\\Users\\Public";
}
std::wstring NativeProgramFilesFolder() {
    return L"C:\\Program Files";
}
std::wstring ProgramFilesX86Folder() {
    // Gives the x86 folder only when IsWow64 is true, and the native folder otherwise.
    return IsWow64() ? L"C:\\Program Files (x86)" : NativeProgramFilesFolder();
}
std::wstring ProgramFilesFolder() {
    // The same as ProgramFilesX86Folder.
    return ProgramFilesX86Folder();
}
std::wstring WindowsFolder() {
    return L"C:\\Windows";
}
std::wstring System32Folder() {
    return L"C:\\Windows\\System32";
}
std::wstring ProgramDataFolder() {
    return L"C:\\ProgramData";
}

}  // namespace platform::detail
