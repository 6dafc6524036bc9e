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

// The runtime's mode letters as open flags and an fdopen mode. Text mode,
// inheritance and encoding flags of the Windows runtime have no meaning here.
// Descriptors are never inherited by children (they could not use them
// anyway). A stream that writes never follows a symbolic link planted under
// its name, and "x" creates the file or fails, so nothing planted there is
// truncated or written through.
struct HostOpenMode {
    int flags = 0;
    std::string streamMode;
};

std::optional<HostOpenMode> HostMode(const char* mode) {
    if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
        return std::nullopt;
    }
    bool update = false;
    bool exclusive = false;
    for (const char* c = mode + 1; *c != '\0' && *c != ','; ++c) {
        update = update || *c == '+';
        exclusive = exclusive || *c == 'x';
    }
    HostOpenMode result;
    result.streamMode = std::string(1, mode[0]) + (update ? "+" : "");
    result.flags = O_CLOEXEC | (update ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY));
    if (mode[0] == 'w') {
        result.flags |= O_CREAT | O_TRUNC;
    } else if (mode[0] == 'a') {
        result.flags |= O_CREAT | O_APPEND;
    }
    if (exclusive && mode[0] != 'r') {
        result.flags |= O_EXCL;
    }
    if (mode[0] != 'r' || update) {
        result.flags |= O_NOFOLLOW;
    }
    return result;
}

FILE* OpenHost(const std::string& host, const char* mode) {
    const auto hostMode = HostMode(mode);
    if (!hostMode) {
        errno = EINVAL;
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    const int fd = open(host.c_str(), hostMode->flags, 0666);
    if (fd < 0) {
        detail::SetLastErrorFromErrno();
        return nullptr;
    }
    FILE* file = fdopen(fd, hostMode->streamMode.c_str());
    if (file == nullptr) {
        const int error = errno;
        close(fd);
        errno = error;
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

std::optional<FileIdentity> IdentifyOpenFile(FILE* file) {
    struct stat info {};
    if (file == nullptr || std::fflush(file) != 0 || fstat(fileno(file), &info) != 0) {
        detail::SetLastErrorFromErrno();
        return std::nullopt;
    }
    return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                        static_cast<uint64_t>(info.st_size)};
}

std::optional<FileIdentity> IdentifyFileNarrow(const char* ansiPath) {
    auto host = MapNarrow(ansiPath);
    if (!host) {
        return std::nullopt;
    }
    struct stat info {};
    if (lstat(host->c_str(), &info) != 0) {
        detail::SetLastErrorFromErrno();
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        SetLastError(kErrorAccessDenied);
        return std::nullopt;
    }
    return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                        static_cast<uint64_t>(info.st_size)};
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

bool TruncateOpenFile(FILE* file, uint64_t size) {
    if (file == nullptr || std::fflush(file) != 0) {
        detail::SetLastErrorFromErrno();
        return false;
    }
    if (ftruncate(fileno(file), static_cast<off_t>(size)) != 0) {
        detail::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

}  // namespace platform
