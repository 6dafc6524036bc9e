#pragma once
// The environment the installer sees: the host environment plus the Windows
// variables (APPDATA, LOCALAPPDATA, TEMP, TMP, USERNAME, USERPROFILE,
// ProgramFiles, ProgramFiles(x86), PUBLIC, SystemRoot, windir, ...) pointing
// into the system root unless the host already sets them.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::optional<std::wstring> GetEnvironmentVariable(std::wstring_view name);
bool SetEnvironmentVariable(std::wstring_view name, const std::wstring* valueOrNullToRemove);
// "%NAME%" references replaced by their values; unknown ones stay as written.
std::wstring ExpandEnvironmentStrings(std::wstring_view text);

}  // namespace platform
