/*
 * Implements Windows-style file operations on the host file system. Each function maps its Windows
 * path with MapPath, calls the POSIX function, and on failure sets the thread's last error to the
 * code Windows would give. ENOENT is refined into file-not-found or path-not-found by whether the
 * parent folder exists. Copies, and moves across volumes, go through CopyHostFile, which writes a
 * uniquely named temporary beside the target and renames it into place. Operations limited to
 * files or to folders check the entry's kind first through MapEntryOf, without following links.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "ErrnoMapping.h"
#include "HostFiles.h"
#include "TextCodec.h"
#include "platform/Errors.h"

namespace platform {

namespace {

using detail::MapPath;

// Joined with the process id in temporary names, so concurrent copies in this process and in
// others get distinct names.
std::atomic<unsigned> g_copyCounter{0};
// Permission bits only: set-user-id, set-group-id and sticky bits are masked off.
constexpr mode_t kCopiedModeBits = 0777;

// Follows links. The error comes straight from errno, so ENOENT gives file-not-found without
// checking the parent.
std::optional<struct stat> StatHost(const std::string& host) {
    struct stat info {};
    if (stat(host.c_str(), &info) != 0) {
        detail::SetLastErrorFromErrno();
        return std::nullopt;
    }
    return info;
}

// Everything before the last slash: "/a/b" gives "/a", while "/a" and a name with no slash both
// give "/".
std::string ParentOf(const std::string& host) {
    const auto slash = host.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : host.substr(0, slash);
}

// ENOENT means a missing file when the folder exists, else a missing path.
void SetMissingError(const std::string& host) {
    struct stat info {};
    // Any stat failure of the parent, not only its absence, gives path-not-found.
    SetLastError(stat(ParentOf(host).c_str(), &info) == 0 ? kErrorFileNotFound
                                                          : kErrorPathNotFound);
}

void SetErrorFor(const std::string& host) {
    // Reads the errno left by the failed call, so nothing may touch errno between that call and
    // this one.
    if (errno == ENOENT) {
        SetMissingError(host);
    } else {
        detail::SetLastErrorFromErrno();
    }
}

// For a folder operation: a file where the folder should be is its own error.
void SetFolderErrorFor(const std::string& host) {
    if (errno == ENOTDIR) {
        SetLastError(kErrorDirectory);
    } else {
        SetErrorFor(host);
    }
}

// The entry itself, links not followed; nullopt (and the error set) when it
// cannot be had.
std::optional<struct stat> LstatHost(const std::string& host) {
    struct stat info {};
    if (lstat(host.c_str(), &info) != 0) {
        SetErrorFor(host);
        return std::nullopt;
    }
    return info;
}

enum class EntryKind { File, Folder };

// The host path of an entry of that kind (links not followed, so a link
// counts as a file); nullopt with the error Windows gives otherwise: a file
// where a folder is wanted is ERROR_DIRECTORY, a folder where a file is
// wanted ERROR_ACCESS_DENIED.
std::optional<std::string> MapEntryOf(std::wstring_view path, EntryKind kind) {
    // A link to a folder counts as a file here, so RemoveDirectoryTree refuses it with
    // ERROR_DIRECTORY.
    auto host = MapPath(path);
    if (!host) {
        return std::nullopt;
    }
    auto info = LstatHost(*host);
    if (!info) {
        return std::nullopt;
    }
    const bool isFolder = S_ISDIR(info->st_mode);
    if (kind == EntryKind::Folder && !isFolder) {
        SetLastError(kErrorDirectory);
        return std::nullopt;
    }
    if (kind == EntryKind::File && isFolder) {
        SetLastError(kErrorAccessDenied);
        return std::nullopt;
    }
    return host;
}

// Copies a regular file through a temporary beside the target, so a reader
// never sees half a copy. Keeps the permission bits (not set-id) and the
// modification time.
bool CopyHostFile(const std::string& from, const std::string& to, bool failIfExists) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        SetErrorFor(from);
        return false;
    }
    struct stat info {};
    fstat(in, &info);
    // Folders, devices and pipes are refused with access denied before any temporary is made.
    if (!S_ISREG(info.st_mode)) {
        close(in);
        SetLastError(kErrorAccessDenied);
        return false;
    }
    // For target "/d/f.dll", process 42 and counter 7, the name is "/d/" + prefix + "copy.42.7".
    // It sits in the target's folder, so the final rename stays on one file system.
    const std::string temporary = ParentOf(to) + "/" + detail::kTemporaryPrefix + "copy." +
                                  std::to_string(getpid()) + "." +
                                  std::to_string(g_copyCounter.fetch_add(1));
    // Created here or not at all: a file planted under the temporary name is
    // neither truncated nor written through. A copy never carries set-id bits.
    const mode_t mode = info.st_mode & kCopiedModeBits;
    const int out =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0) {
        // The failure is reported against the target path, because the folder being written to
        // decides file-not-found or path-not-found.
        SetErrorFor(to);
        close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    // Reads 64 KiB at a time. EINTR is retried, and any other read or write error ends the copy as
    // failed.
    while (ok) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        ssize_t done = 0;
        // An inner loop, because write may accept fewer bytes than were read.
        while (ok && done < n) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                ok = errno == EINTR;
                continue;
            }
            done += w;
        }
    }
    // Saved before the calls below can change errno. When the copy succeeded, it matters only if
    // close or the rename then fails.
    int error = errno;
    if (ok) {
        // The mode given to open was reduced by the umask, and fchmod sets the bits exactly.
        // Access and modification times are copied from the source.
        fchmod(out, mode);
        const timespec times[2] = {info.st_atim, info.st_mtim};
        futimens(out, times);
    }
    // A failed close counts as a failed copy, with close's errno as the reason.
    if (close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    close(in);
    if (ok) {
        // With failIfExists, an existing target is not replaced, and its EEXIST becomes
        // ERROR_FILE_EXISTS below; otherwise rename replaces the target in one step.
        ok = failIfExists ? detail::RenameWithoutReplacing(temporary, to)
                          : rename(temporary.c_str(), to.c_str()) == 0;
        error = errno;
    }
    if (!ok) {
        // The temporary is removed on every failure after it was created.
        unlink(temporary.c_str());
        SetLastError(error == EEXIST ? kErrorFileExists : detail::ErrorFromErrno(error));
    }
    return ok;
}

}  // namespace

bool FileExists(std::wstring_view path) {
    // Follows links, so a dangling link counts as absent and a folder counts as present.
    auto host = MapPath(path);
    return host && StatHost(*host).has_value();
}

bool DirectoryExists(std::wstring_view path) {
    auto host = MapPath(path);
    if (!host) {
        return false;
    }
    auto info = StatHost(*host);
    return info && S_ISDIR(info->st_mode);
}

std::optional<uint64_t> FileSize(std::wstring_view path) {
    auto host = MapPath(path);
    if (!host) {
        return std::nullopt;
    }
    auto info = StatHost(*host);
    // StatHost's error is replaced with file-not-found or path-not-found, whatever stat failed
    // with.
    if (!info) {
        SetMissingError(*host);
        return std::nullopt;
    }
    if (S_ISDIR(info->st_mode)) {
        SetLastError(kErrorAccessDenied);
        return std::nullopt;
    }
    return static_cast<uint64_t>(info->st_size);
}

bool CreateDirectory(std::wstring_view path) {
    auto host = MapPath(path);
    if (!host) {
        return false;
    }
    // Mode 0755 is reduced by the umask. A missing parent gives path-not-found, and an existing
    // entry gives already-exists through the table.
    if (mkdir(host->c_str(), 0755) != 0) {
        SetLastError(errno == ENOENT ? kErrorPathNotFound : detail::ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool RemoveDirectory(std::wstring_view path) {
    auto host = MapPath(path);
    if (!host) {
        return false;
    }
    // A non-empty folder gives dir-not-empty, and a file in place of the folder gives
    // ERROR_DIRECTORY.
    if (rmdir(host->c_str()) != 0) {
        SetFolderErrorFor(*host);
        return false;
    }
    return true;
}

bool RemoveDirectoryTree(std::wstring_view path) {
    auto host = MapEntryOf(path, EntryKind::Folder);
    if (!host) {
        return false;
    }
    std::error_code error;
    // The error_code's value goes through the errno table; a partial removal can leave part of the
    // tree behind.
    std::filesystem::remove_all(*host, error);
    if (error) {
        detail::SetLastErrorFromErrno(error.value());
        return false;
    }
    return true;
}

bool DeleteFile(std::wstring_view path) {
    // A link is removed itself, not its target; a folder gives access denied.
    auto host = MapEntryOf(path, EntryKind::File);
    if (!host) {
        return false;
    }
    if (unlink(host->c_str()) != 0) {
        detail::SetLastErrorFromErrno();
        return false;
    }
    return true;
}

bool MoveFile(std::wstring_view from, std::wstring_view to, bool replaceExisting) {
    auto source = MapPath(from);
    auto target = MapPath(to);
    if (!source || !target) {
        return false;
    }
    auto info = LstatHost(*source);
    if (!info) {
        return false;
    }
    // Example: source "/x/readme.txt" and destination "C:\x\README.TXT" both map to
    // "/x/readme.txt", so the target becomes "/x/README.TXT". If the new name is spelled exactly
    // as the old one, nothing is done.
    if (*source == *target) {
        // Only the case of the name changes: the target resolved to the source.
        const auto name = detail::WideToWtf8(std::wstring(to.substr(to.find_last_of(L"\\/") + 1)));
        target = ParentOf(*source) + "/" + name;
        if (*target == *source) {
            return true;
        }
        // The target is the source entry itself, so a check for an existing target must not stop
        // the rename.
        replaceExisting = true;
    }
    struct stat existing {};
    const bool targetExists = lstat(target->c_str(), &existing) == 0;
    // An existing folder as target is refused even with replaceExisting, while a folder source can
    // be moved by rename.
    if (targetExists && S_ISDIR(existing.st_mode)) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    const bool moved = replaceExisting ? rename(source->c_str(), target->c_str()) == 0
                                       : detail::RenameWithoutReplacing(*source, *target);
    if (moved) {
        return true;
    }
    // Only regular files fall back to copying. A folder moved across volumes reaches SetErrorFor
    // with EXDEV and gets ERROR_NOT_SUPPORTED.
    if (errno == EXDEV && S_ISREG(info->st_mode)) {
        // Another volume: copy, then remove the original.
        if (!CopyHostFile(*source, *target, !replaceExisting)) {
            return false;
        }
        unlink(source->c_str());
        return true;
    }
    // errno is the one left by the failed rename.
    if (errno == EEXIST) {
        SetLastError(kErrorAlreadyExists);
    } else {
        SetErrorFor(*target);
    }
    return false;
}

bool CopyFile(std::wstring_view from, std::wstring_view to, bool failIfExists) {
    auto source = MapPath(from);
    auto target = MapPath(to);
    if (!source || !target) {
        return false;
    }
    struct stat existing {};
    // Follows links. With failIfExists, an existing target, even the source itself, gives
    // ERROR_FILE_EXISTS before the same-path check below.
    if (stat(target->c_str(), &existing) == 0) {
        if (failIfExists) {
            SetLastError(kErrorFileExists);
            return false;
        }
        if (S_ISDIR(existing.st_mode)) {
            SetLastError(kErrorAccessDenied);
            return false;
        }
    }
    // Copying a file onto itself gives a sharing violation, as Windows does for a file that is
    // already open.
    if (*source == *target) {
        SetLastError(kErrorSharingViolation);
        return false;
    }
    return CopyHostFile(*source, *target, failIfExists);
}

std::optional<std::vector<DirectoryEntry>> ListDirectory(std::wstring_view path) {
    auto host = MapPath(path);
    if (!host) {
        return std::nullopt;
    }
    DIR* dir = opendir(host->c_str());
    if (dir == nullptr) {
        SetFolderErrorFor(*host);
        return std::nullopt;
    }
    std::vector<DirectoryEntry> entries;
    while (dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        // The folder's own entries are left out, so an empty folder gives an empty list rather
        // than nullopt.
        if (name == "." || name == "..") {
            continue;
        }
        DirectoryEntry item;
        item.name = detail::Wtf8ToWide(name);
        struct stat info {};
        // Follows links. If stat fails, the entry keeps the type and size DirectoryEntry starts
        // with.
        if (fstatat(dirfd(dir), entry->d_name, &info, 0) == 0) {
            item.isDirectory = S_ISDIR(info.st_mode);
            item.size = item.isDirectory ? 0 : static_cast<uint64_t>(info.st_size);
        }
        entries.push_back(std::move(item));
    }
    closedir(dir);
    return entries;
}

std::optional<std::string> ReadFileBytes(std::wstring_view path) {
    auto host = MapPath(path);
    if (!host) {
        return std::nullopt;
    }
    auto bytes = detail::ReadHostFile(*host);
    // Only a file-not-found from ReadHostFile is refined; any other error is left as set.
    if (!bytes && LastError() == kErrorFileNotFound) {
        SetMissingError(*host);
    }
    return bytes;
}

bool WriteFileAtomically(std::wstring_view path, std::string_view bytes) {
    auto host = MapPath(path);
    // Returns false when the path does not map; otherwise the result is whatever
    // WriteHostFileAtomically returns.
    return host && detail::WriteHostFileAtomically(*host, bytes);
}

}  // namespace platform
