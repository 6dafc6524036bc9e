/*
 * Gives the installer a Windows-style environment and leaves the host's own environment unchanged.
 * A lookup tries, in this order, the changes recorded by SetEnvironmentVariable, then the host
 * environment, then a built-in set of Windows variables that point into the system root. The
 * changes live in one map keyed by folded name and guarded by g_mutex. GetEnvironmentVariable,
 * ExpandEnvironmentStrings and ChildEnvironment all read that map. ChildEnvironment merges the
 * same three sources into the block a child process receives, and there the recorded changes win.
 */
#include "platform/Environment.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "EnvironmentBlock.h"
#include "Machine.h"
#include "TextCodec.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

extern char** environ;

namespace platform {

namespace {

using detail::FoldCase;
using detail::Utf8ToWideLossy;
using detail::WideToUtf8Lossy;

// Changes made through SetEnvironmentVariable, keyed by the folded name; a
// missing value means the variable was removed. The host environment itself
// stays untouched, so host libraries keep seeing their own variables (the C
// runtime's copy and the process block are separate on Windows too).
struct Change {
    // The spelling the caller gave, which is what a child process sees as the name.
    std::wstring name;
    std::optional<std::wstring> value;
};

// Guards only the Changes() map; host lookups and the Windows variables are read outside it.
std::mutex g_mutex;
std::map<std::wstring, Change>& Changes() {
    static std::map<std::wstring, Change> changes;
    return changes;
}

std::wstring ComputerName() {
    char host[256] = {};
    // The buffer is zeroed and one byte is held back, so the name stays terminated even if it is
    // cut. On failure or an empty name, a fixed name is used. A host name "build.lan" gives
    // "build", then folded.
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') {
        return L"QUIBEX-PC";
    }
    std::wstring name = Utf8ToWideLossy(host);
    if (auto dot = name.find(L'.'); dot != std::wstring::npos) {
        name.resize(dot);
    }
    return FoldCase(name);
}

// The Windows variables of the machine, pointing into the system root.
std::vector<std::pair<std::wstring, std::wstring>> WindowsVariables() {
    detail::SystemRoot();  // lays out the folders the variables name
    const bool wow64 = IsWow64();
    const std::wstring user = Utf8ToWideLossy(detail::MachineUserName());
    // Built again on every call, so each lookup that reaches it, and each ChildEnvironment,
    // queries the folders again.
    std::vector<std::pair<std::wstring, std::wstring>> vars = {
        {L"ALLUSERSPROFILE", detail::ProgramDataFolder()},
        {L"APPDATA", detail::RoamingAppDataFolder()},
        {L"COMPUTERNAME", ComputerName()},
        {L"ComSpec", detail::System32Folder() + L"\\cmd.exe"},
        {L"HOMEDRIVE", L"C:"},
        {L"HOMEPATH", L"\\Users\\" + user},
        {L"LOCALAPPDATA", detail::LocalAppDataFolder()},
        {L"OS", L"Windows_NT"},
        {L"PATHEXT", L".COM;.EXE;.BAT;.CMD"},
        {L"PROCESSOR_ARCHITECTURE", L"x86"},
        {L"ProgramData", detail::ProgramDataFolder()},
        {L"ProgramFiles", detail::ProgramFilesFolder()},
        {L"PUBLIC", detail::PublicFolder()},
        {L"SystemDrive", L"C:"},
        {L"SystemRoot", detail::WindowsFolder()},
        {L"TEMP", detail::TempFolder()},
        {L"TMP", detail::TempFolder()},
        {L"USERDOMAIN", ComputerName()},
        {L"USERNAME", user},
        {L"USERPROFILE", detail::ProfileFolder()},
        {L"windir", detail::WindowsFolder()},
    };
    // The three WOW64 variables are added only when IsWow64 reports true.
    if (wow64) {
        vars.push_back({L"PROCESSOR_ARCHITEW6432", L"AMD64"});
        vars.push_back({L"ProgramFiles(x86)", detail::ProgramFilesX86Folder()});
        vars.push_back({L"ProgramW6432", detail::NativeProgramFilesFolder()});
    }
    return vars;
}

// The host value of a variable, its name compared without regard to case
// when no exact match exists.
std::optional<std::wstring> HostValue(std::wstring_view name) {
    const std::string narrow = WideToUtf8Lossy(name);
    if (const char* exact = detail::HostVariable(narrow.c_str()); exact != nullptr) {
        return Utf8ToWideLossy(exact);
    }
    // Takes the first entry whose name matches without regard to case, in environ order. Searching
    // for "=" from index 1 lets a name that starts with "=" keep that character.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        const auto eq = text.find('=', 1);
        if (eq == std::string_view::npos) {
            continue;
        }
        if (detail::EqualsIgnoreCase(Utf8ToWideLossy(text.substr(0, eq)), name)) {
            return Utf8ToWideLossy(text.substr(eq + 1));
        }
    }
    return std::nullopt;
}

// Rejects an empty name and any name containing "=" or a zero, as Windows does.
bool ValidName(std::wstring_view name) {
    return !name.empty() && name.find(L'=') == std::wstring_view::npos &&
           name.find(L'\0') == std::wstring_view::npos;
}

}  // namespace

// On success the last error is left as it was; it is set only when nothing is found.
std::optional<std::wstring> GetEnvironmentVariable(std::wstring_view name) {
    if (!ValidName(name)) {
        SetLastError(kErrorEnvVarNotFound);
        return std::nullopt;
    }
    {
        std::lock_guard lock(g_mutex);
        auto changed = Changes().find(FoldCase(name));
        if (changed != Changes().end()) {
            // A recorded removal hides the host value and the Windows value of the same name.
            if (!changed->second.value) {
                SetLastError(kErrorEnvVarNotFound);
            }
            return changed->second.value;
        }
    }
    // A host variable shadows a Windows variable of the same name, such as TEMP.
    if (auto host = HostValue(name)) {
        return host;
    }
    for (const auto& [varName, value] : WindowsVariables()) {
        if (detail::EqualsIgnoreCase(varName, name)) {
            return value;
        }
    }
    SetLastError(kErrorEnvVarNotFound);
    return std::nullopt;
}

// Never touches the host environment. A null value records a removal, an invalid name gives
// ERROR_INVALID_PARAMETER, and a later call replaces the whole change, including the spelling of
// the name.
bool SetEnvironmentVariable(std::wstring_view name, const std::wstring* valueOrNullToRemove) {
    if (!ValidName(name)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::lock_guard lock(g_mutex);
    Change change{std::wstring(name), std::nullopt};
    if (valueOrNullToRemove != nullptr) {
        change.value = *valueOrNullToRemove;
    }
    Changes()[FoldCase(name)] = std::move(change);
    return true;
}

std::wstring ExpandEnvironmentStrings(std::wstring_view text) {
    std::wstring out;
    size_t pos = 0;
    // Example, with X unknown and Y set to "1": "%X%Y%" first appends "%X" and restarts at index
    // 2. It then finds "%Y%", appends "1", and returns "%X1".
    while (pos < text.size()) {
        const size_t open = text.find(L'%', pos);
        if (open == std::wstring_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, open - pos));
        const size_t close = text.find(L'%', open + 1);
        if (close == std::wstring_view::npos) {
            out.append(text.substr(open));
            break;
        }
        const std::wstring_view name = text.substr(open + 1, close - open - 1);
        std::optional<std::wstring> value;
        // An empty name ("%%") looks nothing up. The first "%" is copied and the second is tried
        // as an opening, so "%%" stays "%%".
        if (!name.empty()) {
            value = GetEnvironmentVariable(name);
        }
        if (value) {
            out.append(*value);
            pos = close + 1;
        } else {
            // An unknown name stays as written; its closing "%" may open the next one.
            out.append(text.substr(open, close - open));
            pos = close;
        }
    }
    return out;
}

namespace detail {

std::vector<std::string> ChildEnvironment() {
    // Folded name -> (name, value), starting from the host environment.
    std::map<std::wstring, std::pair<std::wstring, std::wstring>> merged;
    std::vector<std::wstring> order;
    // Without replace, the first source to give a folded name keeps both its spelling and its
    // value. A new name is remembered in order so that the block keeps insertion order.
    const auto put = [&](const std::wstring& name, const std::wstring& value, bool replace) {
        const std::wstring key = FoldCase(name);
        auto found = merged.find(key);
        if (found == merged.end()) {
            merged.emplace(key, std::make_pair(name, value));
            order.push_back(key);
        } else if (replace) {
            found->second = {name, value};
        }
    };
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        const auto eq = text.find('=', 1);
        if (eq != std::string_view::npos) {
            put(Utf8ToWideLossy(text.substr(0, eq)), Utf8ToWideLossy(text.substr(eq + 1)), false);
        }
    }
    // Added without replace, so a host variable of the same name, compared by folded name, keeps
    // its value.
    for (const auto& [name, value] : WindowsVariables()) {
        put(name, value, false);
    }
    // Host programs look for TMPDIR before TMP and TEMP, which hold Windows
    // paths here: point it at the same folder as the host sees it.
    if (auto temp = ToHostPath(detail::TempFolder())) {
        // Added only when the host has no TMPDIR and the temp folder maps to a host path.
        put(L"TMPDIR", Utf8ToWideLossy(*temp), false);
    }
    {
        std::lock_guard lock(g_mutex);
        // Recorded changes replace host and Windows values and their spelling; a removal drops the
        // name entirely.
        for (const auto& [key, change] : Changes()) {
            if (change.value) {
                put(change.name, *change.value, true);
            } else {
                // The key stays in order and is skipped when the block is built below.
                merged.erase(key);
            }
        }
    }
    std::vector<std::string> block;
    // Output order: host entries as environ lists them, then Windows variables, then TMPDIR, then
    // names that are new from the changes, in folded-key order.
    for (const auto& key : order) {
        auto found = merged.find(key);
        if (found != merged.end()) {
            block.push_back(WideToUtf8Lossy(found->second.first) + "=" +
                            WideToUtf8Lossy(found->second.second));
        }
    }
    return block;
}

}  // namespace detail

}  // namespace platform
