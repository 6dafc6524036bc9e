#pragma once
// Files and folders named by Windows paths. Wide functions take UTF-16 paths;
// the narrow "C runtime" functions take paths in the ANSI code page, as the
// installer's C-runtime calls do on Windows. Failures return false/-1/nullptr
// and set the last error (Errors.h); nothing throws.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool FileExists(std::wstring_view path);       // a file or a folder exists at the path
bool DirectoryExists(std::wstring_view path);  // a folder exists at the path
std::optional<uint64_t> FileSize(std::wstring_view path);

// One level; false with kErrorAlreadyExists when it exists, kErrorPathNotFound
// when the parent is missing.
bool CreateDirectory(std::wstring_view path);
bool RemoveDirectory(std::wstring_view path);      // an empty folder
bool RemoveDirectoryTree(std::wstring_view path);  // a folder and all it holds
bool DeleteFile(std::wstring_view path);
// Renames or moves; `replaceExisting` overwrites a file at `to`.
bool MoveFile(std::wstring_view from, std::wstring_view to, bool replaceExisting);
// Copies a file; with `failIfExists` an existing `to` is kept and false returned.
bool CopyFile(std::wstring_view from, std::wstring_view to, bool failIfExists);

struct DirectoryEntry {
    std::wstring name;
    bool isDirectory = false;
    uint64_t size = 0;
};
// Entries of a folder (no "." and ".."); nullopt when it cannot be read.
std::optional<std::vector<DirectoryEntry>> ListDirectory(std::wstring_view path);

// Whole-file helpers; the write replaces the file atomically (temporary file,
// flush, rename), so a crash leaves either the old or the new content.
std::optional<std::string> ReadFileBytes(std::wstring_view path);
[[nodiscard]] bool WriteFileAtomically(std::wstring_view path, std::string_view bytes);

// The C runtime's narrow file functions on Windows paths (ANSI code page).
struct FileStatus {
    uint64_t size = 0;
    bool isDirectory = false;
    int64_t modifiedUnixSeconds = 0;
};
FILE* OpenFile(const char* ansiPath, const char* mode);          // fopen
FILE* OpenFileWide(std::wstring_view path, const char* mode);    // _wfopen
int StatFile(const char* ansiPath, FileStatus* status);          // stat: 0 or -1
int RemoveFileNarrow(const char* ansiPath);                      // remove: 0 or -1
int RenameFileNarrow(const char* fromAnsi, const char* toAnsi);  // rename: 0 or -1
// Cuts an open stream's file to `size` bytes after flushing it (_chsize_s).
[[nodiscard]] bool TruncateOpenFile(FILE* file, uint64_t size);

// Which file a stream or a name is: the same device and inode are the same
// file on disk, and the size says how much of it there is. A name's identity
// is that of the name itself, so a symbolic link is never the file it points
// to. Used to make sure that the file checked is the file that runs.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;

    bool SameFile(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator==(const FileIdentity&) const = default;
};
// The open stream's file, its buffered writes flushed first; nullopt on failure.
std::optional<FileIdentity> IdentifyOpenFile(FILE* file);
// The file named by `ansiPath`; nullopt when there is none (or it is a link,
// a folder or anything but a plain file).
std::optional<FileIdentity> IdentifyFileNarrow(const char* ansiPath);

// An open C stream that closes itself. Where a failed close matters (a file
// being written), close it by hand and look at the result.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<FILE, FileCloser>;

}  // namespace platform
