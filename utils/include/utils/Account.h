#pragma once
// Account and identity queries of the machine. No state; any thread.

#include <string>
#include <string_view>

namespace Utils {

// Whether the process token is a member of the Administrators group.
bool IsRunAsAdmin();
// Whether the local account has administrator privilege; false when unknown.
bool IsAdminAccount(std::wstring_view accountName);
// User name of the console session; false (and `name` untouched) when unknown.
[[nodiscard]] bool GetConsoleUserName(std::wstring& name);
// A new GUID as 32 hexadecimal digits without separators, upper case except
// the third group, which is lower case. Empty when no GUID can be made.
std::wstring NewGuidString();

}  // namespace Utils
