#pragma once
// Folders made for one process alone, for files that must not be swapped or
// read by another user before they are used (a program copied to be run).
// Windows paths; failures return nullopt/false and set the last error.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Makes a new folder in `parent` named `prefix` followed by a unique suffix.
// It is created by this call (never an existing one is taken) with access
// for the effective user only (0700) and checked afterwards. The parent must
// be a folder owned by this user or by the system (root) that no one else
// can write, or a shared one whose entries only their owners may remove
// (sticky, like /tmp). Returns the path without a trailing backslash.
std::optional<std::wstring> CreatePrivateDirectory(std::wstring_view parent,
                                                   std::wstring_view prefix);

// True when `path` (a trailing separator allowed) is a real folder, not a
// link, owned by the effective user, that gives no access to its group or
// to others.
[[nodiscard]] bool IsPrivateDirectory(std::wstring_view path);

}  // namespace platform
