#pragma once
// The Windows version as a short name, and the 64-bit Windows test.

#include <string>

namespace Utils {

// family := "Windows"; version := "XP-", "2K", "XP", "Server 2003",
// "Server 2003 R2", "XP+", "Vista", "7", "8", "8.1", "8.1+", "10", "10+", or
// "major.minor.build" for versions without a name.
void GetWindowsVersionName(std::wstring& family, std::wstring& version);

// A 32-bit process on 64-bit Windows.
bool IsWow64();

}  // namespace Utils
