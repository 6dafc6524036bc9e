#pragma once
// Windows paths of the emulated machine and their host paths. "C:" is
// $QUIBEX_SYSROOT/drive_c, "Z:" is the host's "/", other letters are
// $QUIBEX_SYSROOT/drive_<letter> when that folder exists. Existing names are
// matched without regard to case, as on Windows. Both "\" and "/" separate
// levels when mapping.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr size_t kMaxPath = 260;  // MAX_PATH, including the terminating zero

// Host path of the system root (created with its standard folders on first use).
std::string SystemRootHostPath();

// Host path for a Windows path; nullopt (last error set) when the drive is
// unknown, the path is relative or malformed (characters Windows refuses in
// names), or longer than the 259 characters Windows takes ("\\?\" paths may
// be longer).
std::optional<std::string> ToHostPath(std::wstring_view windowsPath);
// Windows path for a host path ("C:\..." inside the system root, else "Z:\...").
std::wstring FromHostPath(std::string_view hostPath);

std::wstring ExecutablePath();   // this program's own path (GetModuleFileName of no module)
std::wstring SystemDirectory();  // "C:\Windows\System32" (no trailing backslash)
std::wstring TempDirectory();    // the TEMP folder, with a trailing backslash

enum class SpecialFolder {
    AppData,          // roaming application data
    LocalAppData,     // local application data
    ProgramFiles,     // program files as this 32-bit program sees them (the x86 folder on 64-bit)
    ProgramFilesX86,  // 32-bit program files
    CommonDocuments,  // public documents
    Profile,          // the user's profile folder
};
// Path without a trailing backslash; the folder is created when missing.
std::wstring GetSpecialFolder(SpecialFolder folder);

struct DiskSpace {
    uint64_t availableToCaller = 0;
    uint64_t totalBytes = 0;
    uint64_t totalFreeBytes = 0;
};
// Free space of the volume holding `directory` ("C:" or a folder); nullopt
// (last error set) when the folder does not exist. QUIBEX_DISK_FREE (bytes)
// simulates the free space, for tests of a full disk.
std::optional<DiskSpace> GetDiskFreeSpace(std::wstring_view directory);

// GetShortPathName: the machine keeps no 8.3 names, so an existing path is
// its own short form; empty (kErrorFileNotFound) when nothing is there.
std::wstring ShortPathName(std::wstring_view path);

// True when `name` can only name an entry of the folder it is put in: not
// empty; no "\\", "/" or ":" (so no drive, no stream); not "." or ".."; none
// of the characters Windows refuses in names; no trailing dot or blank; not a
// reserved device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, also with
// an extension, in any case).
bool IsPlainFileName(std::wstring_view name);
// True when `path` is `folder` followed by one or more plain file names
// ("\\" or "/" between them), compared without regard to case: the path
// cannot leave the folder.
bool IsPlainPathBelow(std::wstring_view path, std::wstring_view folder);

// Relative path from folder `from` to `to` (".\x", "..\y"); nullopt when the
// two have no common root (PathRelativePathTo).
std::optional<std::wstring> RelativePathTo(std::wstring_view from, std::wstring_view to);
// The part after the last "\" or "/" (PathFindFileName).
std::wstring FileNamePart(std::wstring_view path);
// The path without its last part and separator; "C:\" stays "C:\" (PathRemoveFileSpec).
std::wstring FolderPart(std::wstring_view path);

}  // namespace platform
