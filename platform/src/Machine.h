#pragma once
// The emulated machine's own facts that several services share: where the
// system root is on the host, the account the installer runs under, and the
// Windows folders laid out inside the system root.

#include <functional>
#include <string>

namespace platform::detail {

// Host path of the system root without a trailing "/"; its standard folders
// are created the first time each root is used in this process.
std::string SystemRoot();
// The system root that a process with the given environment works on (the
// same rule as SystemRoot, without preparing anything).
using VariableLookup = std::function<const char*(const char*)>;
std::string SystemRootOf(const VariableLookup& lookup);
// The account name of the user (the folder name under C:\Users).
std::string MachineUserName();
// "C:\Users\<name>" and the folders of the profile, as Windows paths.
std::wstring ProfileFolder();
std::wstring RoamingAppDataFolder();
std::wstring LocalAppDataFolder();
std::wstring TempFolder();
std::wstring PublicFolder();
std::wstring ProgramFilesFolder();     // what a 32-bit program sees as its program files
std::wstring ProgramFilesX86Folder();  // the 32-bit program files folder
std::wstring NativeProgramFilesFolder();
std::wstring WindowsFolder();
std::wstring System32Folder();
std::wstring ProgramDataFolder();

// The value of a host environment variable, or nullptr (no Windows defaults).
const char* HostVariable(const char* name);

}  // namespace platform::detail
