#pragma once
// Folders and files named by Windows paths. No state; any thread.

#include <string>
#include <string_view>

#include "utils/Md5Stream.h"

namespace Utils {

// Name of the installer's private folder inside the system temporary folder.
inline constexpr wchar_t kPrivateTempFolderName[] = L"~KeltoTemp.92482B06FB471E17\\";

// The system temporary folder followed by the private folder (with its
// trailing backslash), created when missing; empty when it cannot be created.
std::wstring GetTempDir();

// Creates every missing level of `path` ("\" separates levels). False for a
// path longer than 260 characters or when a level cannot be created; true
// when everything exists.
[[nodiscard]] bool CreateDirectoryTree(std::wstring_view path);

// MD5 of a file's bytes as 32 lower-case hexadecimal digits; the path is in
// the ANSI code page. Empty for an empty path or a file that cannot be read.
std::string FileMd5(const std::string& ansiPath, Md5Kernel kernel = FastestMd5Kernel());

}  // namespace Utils
