#include "platform/PrivateFolder.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "ErrnoMapping.h"
#include "HostFiles.h"
#include "TextCodec.h"
#include "platform/Errors.h"
#include "platform/Time.h"

namespace platform {

namespace {

constexpr int kNameAttempts = 16;
constexpr mode_t kOwnerOnly = 0700;
constexpr mode_t kGroupOrOthers = 0077;
constexpr uid_t kSystemOwner = 0;

std::atomic<uint64_t> g_fallbackCounter{0};

// 64 unpredictable bits as 16 hexadecimal digits: another user cannot
// create the name before us.
std::string UniqueSuffix() {
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
        // Unpredictable enough for a name whose creation we check anyway.
        bits = (static_cast<uint64_t>(getpid()) << 32) ^
               static_cast<uint64_t>(UnixTimeMilliseconds()) ^
               (g_fallbackCounter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

bool IsOwnedOnly(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & kGroupOrOthers) == 0;
}

// A parent in which nobody else can rename our folder away and put theirs
// under its name.
bool IsSafeParent(const std::string& host) {
    struct stat info {};
    if (stat(host.c_str(), &info) != 0) {
        detail::SetLastErrorFromErrno();
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        SetLastError(kErrorDirectory);
        return false;
    }
    const bool trustedOwner = info.st_uid == geteuid() || info.st_uid == kSystemOwner;
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!trustedOwner || (othersWrite && (info.st_mode & S_ISVTX) == 0)) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::wstring> CreatePrivateDirectory(std::wstring_view parent,
                                                   std::wstring_view prefix) {
    std::wstring folder(parent);
    while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) {
        folder.pop_back();
    }
    auto parentHost = detail::MapPath(folder);
    if (!parentHost || !IsSafeParent(*parentHost)) {
        return std::nullopt;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::wstring name = std::wstring(prefix) + detail::Wtf8ToWide(UniqueSuffix());
        const std::wstring path = folder + L"\\" + name;
        auto host = detail::MapPath(path);
        if (!host) {
            return std::nullopt;
        }
        if (mkdir(host->c_str(), kOwnerOnly) != 0) {
            if (errno == EEXIST) {
                continue;  // someone's name, not ours: draw another
            }
            detail::SetLastErrorFromErrno();
            return std::nullopt;
        }
        // The mode creation gave is narrowed by the umask only; check the
        // folder itself, as it is now.
        if (!IsPrivateDirectory(path)) {
            rmdir(host->c_str());
            SetLastError(kErrorAccessDenied);
            return std::nullopt;
        }
        return path;
    }
    SetLastError(kErrorAlreadyExists);
    return std::nullopt;
}

bool IsPrivateDirectory(std::wstring_view path) {
    // With a trailing separator lstat would follow a link; look at the entry.
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) {
        path.remove_suffix(1);
    }
    auto host = detail::MapPath(path);
    if (!host) {
        return false;
    }
    struct stat info {};
    if (lstat(host->c_str(), &info) != 0) {
        detail::SetLastErrorFromErrno();
        return false;
    }
    if (!IsOwnedOnly(info)) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    return true;
}

}  // namespace platform
