/*
 * Host-side file work for services that keep state in files. Windows paths are made absolute
 * against the current folder and mapped to host paths. Whole regular files are read. A file is
 * replaced by writing a uniquely named temporary beside it, flushing it, renaming it over the
 * target and flushing the folder. Leftover temporaries of one target are found by their name
 * prefix. FileLock holds an flock for its lifetime. Failures report through the last error, mostly
 * derived from errno.
 */
#include "HostFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

#include "ErrnoMapping.h"
#include "TextCodec.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

namespace platform::detail {

namespace {

// Combined with the process id, this makes each temporary's name differ between threads and
// processes. O_EXCL in open still refuses any name that already exists.
std::atomic<unsigned> g_temporaryCounter{0};

// Example: "/a/b.txt" gives {"/a", "b.txt"}, "/x" gives {"/", "x"}, and "x" gives {".", "x"}.
std::pair<std::string, std::string> SplitHostPath(const std::string& hostPath) {
    const auto slash = hostPath.rfind('/');
    if (slash == std::string::npos) {
        return {".", hostPath};
    }
    return {slash == 0 ? std::string("/") : hostPath.substr(0, slash), hostPath.substr(slash + 1)};
}

// Retries short writes and EINTR. On false, errno is left as the failing write set it.
bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::wstring CurrentFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // When getcwd fails, the root of drive C stands in as the current folder.
        return L"C:\\";
    }
    return FromHostPath(buffer.data());
}

// Drive-qualified paths and "\\?\" paths go straight to ToHostPath. Example with current folder
// "C:\work": "a.txt" becomes "C:\work\a.txt", and "\a.txt" takes the current drive to give
// "C:\a.txt".
std::optional<std::string> MapPath(std::wstring_view windowsPath) {
    if (windowsPath.empty()) {
        SetLastError(kErrorPathNotFound);
        return std::nullopt;
    }
    const bool hasDrive = windowsPath.size() >= 2 && windowsPath[1] == L':';
    const bool rooted = windowsPath[0] == L'\\' || windowsPath[0] == L'/';
    if (hasDrive || windowsPath.starts_with(L"\\\\?\\")) {
        return ToHostPath(windowsPath);
    }
    // A leading "\\" or "//" names a network share, which is refused.
    if (rooted && windowsPath.size() > 1 && (windowsPath[1] == L'\\' || windowsPath[1] == L'/')) {
        SetLastError(kErrorBadPathname);  // a network share: not on this machine
        return std::nullopt;
    }
    const std::wstring current = CurrentFolder();
    std::wstring absolute;
    if (rooted) {
        absolute = current.substr(0, 2) + std::wstring(windowsPath);
    } else {
        absolute = current;
        // A current folder such as "C:\" already ends in a backslash, so no second one is added.
        if (absolute.back() != L'\\') {
            absolute += L'\\';
        }
        absolute += windowsPath;
    }
    return ToHostPath(absolute);
}

std::optional<std::string> ReadHostFile(const std::string& hostPath) {
    // Without blocking: a named pipe in place of a file must not hang the reader.
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return std::nullopt;
    }
    struct stat info {};
    // The check runs on the opened descriptor, not the name, so it applies to exactly what will be
    // read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        SetLastError(kErrorAccessDenied);
        return std::nullopt;
    }
    std::string bytes;
    // Reads 64 KiB chunks until read returns 0, retrying EINTR.
    char buffer[65536];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            SetLastErrorFromErrno();
            close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

bool WriteHostFileAtomically(const std::string& hostPath, std::string_view bytes) {
    const auto [folder, name] = SplitHostPath(hostPath);
    // New files get 0644. The fchmod below applies the mode exactly, since open's mode is reduced
    // by the umask.
    mode_t mode = 0644;
    struct stat existing {};
    if (stat(hostPath.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            SetLastError(kErrorAccessDenied);
            return false;
        }
        // An existing file passes on all permission bits, including setuid, setgid and sticky.
        mode = existing.st_mode & 07777;
    }
    // Example: target "/d/f", pid 42, counter 3 gives "/d/" + prefix + "f.42.3". The temporary
    // stays in the target's folder, so the rename is within one file system.
    const std::string temporary = folder + "/" + kTemporaryPrefix + name + "." +
                                  std::to_string(getpid()) + "." +
                                  std::to_string(g_temporaryCounter.fetch_add(1));
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        // ENOENT here means the folder itself is missing.
        SetLastError(errno == ENOENT ? kErrorPathNotFound : ErrorFromErrno(errno));
        return false;
    }
    const bool written = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        unlink(temporary.c_str());
        SetLastErrorFromErrno(written ? errno : writeError);
        return false;
    }
    // rename replaces the target in one step, so readers see either the old file or the new one.
    if (rename(temporary.c_str(), hostPath.c_str()) != 0) {
        const int renameError = errno;
        unlink(temporary.c_str());
        SetLastErrorFromErrno(renameError);
        return false;
    }
    // The rename itself must reach the disk too.
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced does not fail the call, because the new content is
    // already in place.
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE fails with EEXIST if the target exists. EINVAL or ENOSYS mean the flag is
    // unsupported, which leads to the checked fallback below.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    struct stat info {};
    // lstat checks the name itself, so a symbolic link counts as an existing target even if it
    // dangles.
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

// Deleting the temporary of a writer that is still running would make its rename fail, hence the
// header's rule that the caller holds the target's lock. Names are collected first and unlinked
// only after closedir, so the folder is not changed while readdir walks it.
void RemoveStaleTemporaries(const std::string& hostPath) {
    const auto [folder, name] = SplitHostPath(hostPath);
    const std::string prefix = std::string(kTemporaryPrefix) + name + ".";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        if (std::string_view(entry->d_name).starts_with(prefix)) {
            stale.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    for (const auto& file : stale) {
        unlink((folder + "/" + file).c_str());
    }
}

// Creates the lock file if needed and blocks until the exclusive lock is granted, retrying EINTR.
// On any failure fd_ is -1, so locked() reports false.
FileLock::FileLock(const std::string& lockPath) {
    fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        SetLastErrorFromErrno();
        return;
    }
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            SetLastErrorFromErrno();
            close(fd_);
            fd_ = -1;
            return;
        }
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        // Closing the descriptor drops the flock.
        close(fd_);
    }
}

}  // namespace platform::detail
