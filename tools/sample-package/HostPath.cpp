/*
 * Maps an absolute drive-letter path of the emulated machine onto the host file system. SystemRoot
 * picks the base folder from QUIBEX_SYSROOT, else from the XDG data folder or ~/.local/share, else
 * /tmp. ToHostPath then normalises the path's components and resolves each one against what
 * already exists on disk, ignoring case, through MatchExisting.
 */
#include "HostPath.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace quibex::sample {

namespace {

// Folds case one byte at a time with std::tolower, so only single-byte characters compare without
// regard to case.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The existing entry of `folder` whose name matches `name` ignoring case, or `name`.
std::string MatchExisting(const std::filesystem::path& folder, const std::string& name) {
    std::error_code error;
    // An exact match is taken first, which also keeps names that do not exist yet. Only otherwise
    // is the folder scanned, taking the first entry in iteration order that matches. A scan that
    // fails, for instance on a missing folder, yields no entries and falls back to `name`.
    if (std::filesystem::exists(folder / name, error)) {
        return name;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string candidate = entry.path().filename().string();
        if (SameIgnoringCase(candidate, name)) {
            return candidate;
        }
    }
    return name;
}

}  // namespace

std::filesystem::path SystemRoot() {
    // An empty QUIBEX_SYSROOT counts as unset.
    if (const char* root = std::getenv("QUIBEX_SYSROOT"); root != nullptr && *root != '\0') {
        return root;
    }
    std::filesystem::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr) {
        data = std::filesystem::path(home) / ".local" / "share";
    } else {
        data = "/tmp";
    }
    return data / "quibex" / "sysroot";
}

std::optional<std::filesystem::path> ToHostPath(const std::string& windowsPath) {
    if (windowsPath.size() < 2 || windowsPath[1] != ':' ||
        !std::isalpha(static_cast<unsigned char>(windowsPath[0]))) {
        return std::nullopt;
    }
    // Only a bare "C:" or a drive followed by a separator is accepted; a bare "C:" maps to the
    // drive's root.
    if (windowsPath.size() > 2 && windowsPath[2] != '\\' && windowsPath[2] != '/') {
        return std::nullopt;  // "C:foo" is relative to a drive's current folder
    }
    char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(windowsPath[0])));
    std::filesystem::path host =
        drive == 'z' ? std::filesystem::path("/") : SystemRoot() / (std::string("drive_") + drive);

    std::vector<std::string> parts;
    std::string part;
    // Runs one position past the end with an implied separator, so that the last component is
    // flushed. Empty and "." components are dropped, and ".." removes the previous one but never
    // climbs above the drive root: "C:\a\..\..\b" gives drive_c/b.
    for (size_t i = 2; i <= windowsPath.size(); ++i) {
        char c = i < windowsPath.size() ? windowsPath[i] : '\\';
        if (c == '\\' || c == '/') {
            if (part == "..") {
                if (!parts.empty()) {
                    parts.pop_back();
                }
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += c;
        }
    }
    for (const auto& name : parts) {
        // Each component is resolved inside the path built so far, so a later component is looked
        // up within the folder's actual spelling.
        host /= MatchExisting(host, name);
    }
    return host;
}

}  // namespace quibex::sample
