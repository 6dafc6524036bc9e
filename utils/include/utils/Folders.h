#pragma once
// Folders and files named by Windows paths. No state; any thread.

#include <string>
#include <string_view>

#include "utils/Md5Stream.h"

namespace Utils {

// Start of the name of the installer's private folder inside the system
// temporary folder; a unique suffix follows, so a folder someone else made
// under the installer's name is never taken.
inline constexpr wchar_t kPrivateTempFolderPrefix[] = L"~KeltoTemp.92482B06FB471E17.";

// The installer's private temporary folder for this run (with its trailing
// backslash): made fresh in the system temporary folder at the first call,
// owned by the user with no access for anyone else, and the same folder at
// later calls while it stays so. Empty when no such folder can be made (for
// instance when the system temporary folder lets others replace entries).
std::wstring GetTempDir();
// Removes this run's private temporary folder when it is empty.
void RemoveTempDirWhenEmpty();

// Creates every missing level of `path` ("\" separates levels). False for a
// path longer than 260 characters or when a level cannot be created; true
// when everything exists.
[[nodiscard]] bool CreateDirectoryTree(std::wstring_view path);

// MD5 of a file's bytes as 32 lower-case hexadecimal digits; the path is in
// the ANSI code page. Empty for an empty path or a file that cannot be read.
std::string FileMd5(const std::string& ansiPath, Md5Kernel kernel = FastestMd5Kernel());

}  // namespace Utils
