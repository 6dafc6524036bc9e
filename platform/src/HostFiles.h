#pragma once
// Host-side file helpers shared by the services that keep state in files:
// Windows paths resolved against the current folder and mapped to the host,
// whole-file reads, atomic replacement, and advisory locks.

#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// A Windows path made absolute ("\x" on the current drive, "x" in the
// current folder) and mapped to the host; nullopt with the last error set.
std::optional<std::string> MapPath(std::wstring_view windowsPath);
// The current folder as a Windows path ("C:\..." or "Z:\...").
std::wstring CurrentFolder();

// The whole of a regular file; nullopt (last error set) when it cannot be
// read or is no regular file (a folder, a pipe, a device).
std::optional<std::string> ReadHostFile(const std::string& hostPath);
// Writes a temporary file beside `hostPath`, flushes it to disk and renames
// it over `hostPath`, so readers see the old or the new content, never a
// part. An existing file keeps its permission bits.
bool WriteHostFileAtomically(const std::string& hostPath, std::string_view bytes);
// rename() that fails with EEXIST instead of replacing an existing target;
// on file systems without RENAME_NOREPLACE it checks first.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);
// Temporary files of WriteHostFileAtomically start with this prefix plus the
// target's name, so a writer that holds the target's lock can remove the ones
// a killed writer left behind.
inline constexpr const char* kTemporaryPrefix = ".~quibex-tmp.";
void RemoveStaleTemporaries(const std::string& hostPath);

// An exclusive advisory lock (flock) on a lock file, held for the object's
// life and dropped by the kernel when the process dies.
class FileLock {
public:
    explicit FileLock(const std::string& lockPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace platform::detail
