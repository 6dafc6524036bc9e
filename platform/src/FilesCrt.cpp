// The C runtime's narrow file functions on Windows paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "ErrnoMapping.h"
#include "HostFiles.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace platform {

namespace {

// The host path of a narrow (ANSI code page) Windows path; errno set when
// the text cannot be converted or mapped.
std::optional<std::string> MapNarrow(const char* ansiPath) {
    if (ansiPath == nullptr || ansiPath[0] == '\0') {
        errno = ENOENT;
        SetLastError(kErrorPathNotFound);
        return std::nullopt;
    }
    const std::wstring wide = MultiByteToWide(ansiPath, kCodePageAnsi);
    if (wide.empty()) {
        errno = EILSEQ;
        SetLastError(kErrorInvalidName);
        return std::nullopt;
    }
    auto host = detail::MapPath(wide);
    if (!host) {
        errno = LastError() == kErrorFilenameTooLong ? ENAMETOOLONG : ENOENT;
    }
    return host;
}

// The runtime's mode letters that Linux knows; text mode, inheritance and
// encoding flags of the Windows runtime have no meaning here. Descriptors are
// never inherited by children (they could not use them anyway).
std::optional<std::string> HostMode(const char* mode) {
    if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
        return std::nullopt;
    }
    std::string result(1, mode[0]);
    for (const char* c = mode + 1; *c != '\0' && *c != ','; ++c) {
        if (*c == '+' || *c == 'b' || *c == 'x') {
            result.push_back(*c);
        }
    }
    result.push_back('e');
    return result;
}

FILE* OpenHost(const std::string& host, const char* mode) {
    const auto hostMode = HostMode(mode);
    if (!hostMode) {
        errno = EINVAL;
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    FILE* file = std::fopen(host.c_str(), hostMode->c_str());
    if (file == nullptr) {
        detail::SetLastErrorFromErrno();
    }
    return file;
}

}  // namespace

FILE* OpenFile(const char* ansiPath, const char* mode) {
    auto host = MapNarrow(ansiPath);
    return host ? OpenHost(*host, mode) : nullptr;
}

FILE* OpenFileWide(std::wstring_view path, const char* mode) {
    auto host = detail::MapPath(path);
    if (!host) {
        errno = ENOENT;
        return nullptr;
    }
    return OpenHost(*host, mode);
}

int StatFile(const char* ansiPath, FileStatus* status) {
    auto host = MapNarrow(ansiPath);
    if (!host) {
        return -1;
    }
    struct stat info {};
    if (stat(host->c_str(), &info) != 0) {
        detail::SetLastErrorFromErrno();
        return -1;
    }
    if (status != nullptr) {
        status->size = static_cast<uint64_t>(info.st_size);
        status->isDirectory = S_ISDIR(info.st_mode);
        status->modifiedUnixSeconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    }
    return 0;
}

int RemoveFileNarrow(const char* ansiPath) {
    auto host = MapNarrow(ansiPath);
    if (!host) {
        return -1;
    }
    struct stat info {};
    if (lstat(host->c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EACCES;  // the runtime's remove deletes files only
        SetLastError(kErrorAccessDenied);
        return -1;
    }
    if (unlink(host->c_str()) != 0) {
        detail::SetLastErrorFromErrno();
        return -1;
    }
    return 0;
}

int RenameFileNarrow(const char* fromAnsi, const char* toAnsi) {
    auto from = MapNarrow(fromAnsi);
    auto to = MapNarrow(toAnsi);
    if (!from || !to) {
        return -1;
    }
    // The Windows runtime refuses to replace an existing file.
    if (!detail::RenameWithoutReplacing(*from, *to)) {
        if (errno == EEXIST) {
            errno = EACCES;
            SetLastError(kErrorAlreadyExists);
        } else {
            detail::SetLastErrorFromErrno();
        }
        return -1;
    }
    return 0;
}

}  // namespace platform
