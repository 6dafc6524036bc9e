/*
 * Translates between Windows path text and host paths inside the emulated machine's system root,
 * and answers the path queries built on that mapping. Drive letter X maps to a "drive_x" folder
 * under the root, and Z: maps to the host's own root. ToHostPath resolves each component without
 * regard to case against what exists on disk. FromHostPath maps back, falling back to Z: for
 * anything outside the drives. The other queries (temp folder, special folders, short names, free
 * space) go through these two translations and report failures through SetLastError.
 */
#include "platform/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ErrnoMapping.h"
#include "Machine.h"
#include "TextCodec.h"
#include "platform/Environment.h"
#include "platform/Errors.h"

namespace platform {

namespace {

using detail::WideToWtf8;
using detail::Wtf8ToWide;

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// Characters no Windows file name may hold.
bool HasInvalidCharacter(std::wstring_view component) {
    for (wchar_t c : component) {
        if (static_cast<uint32_t>(c) < 0x20 || c == L'<' || c == L'>' || c == L':' || c == L'"' ||
            c == L'|' || c == L'?' || c == L'*') {
            return true;
        }
    }
    return false;
}

bool PathExists(const std::string& hostPath) {
    struct stat info {};
    return lstat(hostPath.c_str(), &info) == 0;
}

// The entry of `folder` whose name equals `name` without regard to case.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::wstring_view name) {
    // The Z: drive's base is the empty string, which stands for the host root here.
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (dir == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (dirent* entry = readdir(dir)) {
        if (detail::EqualsIgnoreCase(Wtf8ToWide(entry->d_name), name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Z: gets an empty base, so each component is appended as "/name" from the host root. C: is always
// mapped, even before its folder exists. Any other letter is mapped only if its folder is present.
std::optional<std::string> DriveBase(wchar_t letter) {
    const wchar_t lower = detail::FoldCase(letter) + (L'a' - L'A');
    if (lower == L'z') {
        return std::string();
    }
    const std::string folder = detail::SystemRoot() + "/drive_" + static_cast<char>(lower);
    if (lower == L'c' || PathExists(folder)) {
        return folder;
    }
    return std::nullopt;
}

// Trailing dots and blanks of a name are dropped, as Windows does.
std::wstring_view TrimTrailingDotsAndBlanks(std::wstring_view component) {
    while (!component.empty() && (component.back() == L'.' || component.back() == L' ')) {
        component.remove_suffix(1);
    }
    return component;
}

std::string StripTrailing(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// With root "/r", "/r/drive_c/x/y" gives "C:\x\y" and "/r/drive_c" gives "C:\". "/r/drive_cd" is
// refused, because the letter must be followed by "/" or by nothing.
std::optional<std::wstring> DriveOfHostPath(const std::string& hostPath, const std::string& root) {
    const std::string prefix = root + "/drive_";
    if (hostPath.size() < prefix.size() + 1 || hostPath.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    const char letter = hostPath[prefix.size()];
    if (letter < 'a' || letter > 'z') {
        return std::nullopt;
    }
    const std::string rest = hostPath.substr(prefix.size() + 1);
    if (!rest.empty() && rest.front() != '/') {
        return std::nullopt;
    }
    std::wstring result;
    result.push_back(static_cast<wchar_t>(letter - 'a' + 'A'));
    result += L":\\";
    std::wstring tail = Wtf8ToWide(rest.empty() ? rest : rest.substr(1));
    for (auto& c : tail) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return result + tail;
}

}  // namespace

std::string SystemRootHostPath() {
    return detail::SystemRoot();
}

std::optional<std::string> ToHostPath(std::wstring_view windowsPath) {
    bool allowLong = false;
    // The "\\?\" prefix lifts the length limit; everything after it goes through the same
    // drive-letter parsing.
    if (windowsPath.starts_with(L"\\\\?\\")) {
        windowsPath.remove_prefix(4);
        allowLong = true;
    }
    if (!allowLong && windowsPath.size() >= kMaxPath) {
        SetLastError(kErrorFilenameTooLong);
        return std::nullopt;
    }
    // Only absolute drive paths are accepted: "C:" alone or "C:" followed by a separator.
    // Relative, UNC and drive-relative forms such as "C:x" fail here.
    if (windowsPath.size() < 2 || !IsDriveLetter(windowsPath[0]) || windowsPath[1] != L':' ||
        (windowsPath.size() > 2 && !IsSeparator(windowsPath[2]))) {
        SetLastError(kErrorPathNotFound);
        return std::nullopt;
    }
    auto base = DriveBase(windowsPath[0]);
    if (!base) {
        SetLastError(kErrorPathNotFound);
        return std::nullopt;
    }
    std::vector<std::wstring> components;
    size_t pos = 2;
    while (pos < windowsPath.size()) {
        while (pos < windowsPath.size() && IsSeparator(windowsPath[pos])) {
            ++pos;
        }
        size_t end = pos;
        while (end < windowsPath.size() && !IsSeparator(windowsPath[end])) {
            ++end;
        }
        std::wstring_view component = windowsPath.substr(pos, end - pos);
        pos = end;
        if (component.empty() || component == L".") {
            continue;
        }
        // ".." at the drive root stays at the root, so a path never climbs out of its drive
        // folder.
        if (component == L"..") {
            if (!components.empty()) {
                components.pop_back();
            }
            continue;
        }
        if (HasInvalidCharacter(component)) {
            SetLastError(kErrorInvalidName);
            return std::nullopt;
        }
        // Trimming comes after the character check, so a part made only of dots and blanks, such
        // as "...", is dropped entirely.
        component = TrimTrailingDotsAndBlanks(component);
        if (!component.empty()) {
            components.emplace_back(component);
        }
    }
    std::string host = *base;
    bool existing = true;
    // Each component first tries its exact name, then scans the folder for a case-insensitive
    // match. Once one component is missing, the rest are kept as written, since nothing below it
    // can exist. For example, "C:\Windows\New" with a host folder "windows" gives
    // ".../drive_c/windows/New".
    for (const auto& component : components) {
        std::string name = WideToWtf8(component);
        if (existing && !PathExists(host + "/" + name)) {
            if (auto match = FindIgnoringCase(host, component)) {
                name = *match;
            } else {
                existing = false;
            }
        }
        host += "/" + name;
    }
    // host is empty only for a bare "Z:" or "Z:\".
    return host.empty() ? std::string("/") : host;
}

std::wstring FromHostPath(std::string_view hostPath) {
    std::error_code ignored;
    std::filesystem::path path(hostPath);
    // A relative host path is resolved against the current directory. If that fails, the error is
    // ignored and the path is used as it was.
    if (path.is_relative()) {
        path = std::filesystem::absolute(path, ignored);
    }
    const std::string normal = StripTrailing(path.lexically_normal().string());
    const std::string root = detail::SystemRoot();
    if (auto inRoot = DriveOfHostPath(normal, root)) {
        return *inRoot;
    }
    char resolvedRoot[PATH_MAX];
    // A root reached through a symbolic link is tried again in its resolved form, so paths that
    // come from realpath still map to their drive.
    if (realpath(root.c_str(), resolvedRoot) != nullptr) {
        if (auto inRoot = DriveOfHostPath(normal, resolvedRoot)) {
            return *inRoot;
        }
    }
    // Outside every drive folder, the host path goes under Z:, as "/tmp/x" gives "Z:\tmp\x".
    std::wstring result = L"Z:" + Wtf8ToWide(normal);
    for (auto& c : result) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return result;
}

std::wstring ExecutablePath() {
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink does not add a terminating NUL, so only the returned length is used.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        detail::SetLastErrorFromErrno();
        return {};
    }
    return FromHostPath(std::string_view(buffer.data(), static_cast<size_t>(length)));
}

std::wstring SystemDirectory() {
    detail::SystemRoot();
    return detail::System32Folder();
}

std::wstring TempDirectory() {
    std::wstring folder;
    // The first non-empty value among TMP, TEMP and USERPROFILE wins. Without one, the Windows
    // folder is used.
    for (const wchar_t* name : {L"TMP", L"TEMP", L"USERPROFILE"}) {
        if (auto value = GetEnvironmentVariable(name); value && !value->empty()) {
            folder = *value;
            break;
        }
    }
    if (folder.empty()) {
        folder = detail::WindowsFolder();
    }
    // A value starting with "/" is taken as a host path and mapped back into Windows form.
    if (folder.front() == L'/') {
        folder = FromHostPath(detail::WideToUtf8Lossy(folder));
    }
    // The result always ends in a separator, as callers of the Windows call expect.
    if (!IsSeparator(folder.back())) {
        folder.push_back(L'\\');
    }
    return folder;
}

std::wstring GetSpecialFolder(SpecialFolder folder) {
    std::wstring path;
    switch (folder) {
        case SpecialFolder::AppData:
            path = detail::RoamingAppDataFolder();
            break;
        case SpecialFolder::LocalAppData:
            path = detail::LocalAppDataFolder();
            break;
        case SpecialFolder::ProgramFiles:
            path = detail::ProgramFilesFolder();
            break;
        case SpecialFolder::ProgramFilesX86:
            path = detail::ProgramFilesX86Folder();
            break;
        case SpecialFolder::CommonDocuments:
            path = detail::PublicFolder() + L"\\Documents";
            break;
        case SpecialFolder::Profile:
            path = detail::ProfileFolder();
            break;
    }
    // The folder is created on the host so it exists once returned. A failure is ignored, and the
    // path is returned anyway.
    if (auto host = ToHostPath(path)) {
        std::error_code ignored;
        std::filesystem::create_directories(*host, ignored);
    }
    return path;
}

// The name is returned unchanged whenever the path exists.
std::wstring ShortPathName(std::wstring_view path) {
    auto host = ToHostPath(path);
    struct stat info {};
    if (!host || stat(host->c_str(), &info) != 0) {
        SetLastError(kErrorFileNotFound);
        return {};
    }
    return std::wstring(path);
}

std::optional<DiskSpace> GetDiskFreeSpace(std::wstring_view directory) {
    std::wstring path(directory);
    // A bare drive such as "C:" is widened to its root "C:\".
    if (path.size() == 2 && path[1] == L':') {
        path += L'\\';
    }
    auto host = ToHostPath(path);
    if (!host) {
        return std::nullopt;
    }
    struct stat info {};
    if (stat(host->c_str(), &info) != 0) {
        SetLastError(kErrorPathNotFound);
        return std::nullopt;
    }
    if (!S_ISDIR(info.st_mode)) {
        SetLastError(kErrorDirectory);
        return std::nullopt;
    }
    struct statvfs volume {};
    if (statvfs(host->c_str(), &volume) != 0) {
        detail::SetLastErrorFromErrno();
        return std::nullopt;
    }
    DiskSpace space;
    // Block counts are in units of f_frsize; f_bsize is used when the fragment size is reported as
    // zero.
    const uint64_t unit = volume.f_frsize != 0 ? volume.f_frsize : volume.f_bsize;
    space.availableToCaller = static_cast<uint64_t>(volume.f_bavail) * unit;
    space.totalBytes = static_cast<uint64_t>(volume.f_blocks) * unit;
    space.totalFreeBytes = static_cast<uint64_t>(volume.f_bfree) * unit;
    // A simulated amount of free space, for tests of a full disk.
    if (const char* simulated = detail::HostVariable("QUIBEX_DISK_FREE");
        simulated != nullptr && simulated[0] >= '0' && simulated[0] <= '9') {
        char* end = nullptr;
        errno = 0;
        const unsigned long long bytes = std::strtoull(simulated, &end, 10);
        if (errno == 0 && *end == '\0') {
            space.availableToCaller = bytes;
            space.totalFreeBytes = bytes;
            if (space.totalBytes < bytes) {
                space.totalBytes = bytes;
            }
        }
    }
    return space;
}

}  // namespace platform
