#pragma once
// The record an installation leaves behind and the next run reads back: the
// registry values "InstallPath" and "UnInstallEp" under HKEY_CURRENT_USER
// "Software\KeltoSoft\Quibex", "set.ini" in the installation folder and the
// analytics time file in the per-user data folder. Write failures are
// ignored: the installation still counts as done. Main thread.

#include <string>
#include <string_view>

inline constexpr wchar_t kInstallRecordKey[] = L"Software\\KeltoSoft\\Quibex";
inline constexpr wchar_t kInstallPathValue[] = L"InstallPath";
inline constexpr wchar_t kUninstallEntryPointValue[] = L"UnInstallEp";
inline constexpr wchar_t kDefaultUninstallerName[] = L"\\uninst.ep";
inline constexpr wchar_t kSetIniName[] = L"set.ini";
inline constexpr wchar_t kAnalyticsTimeFileName[] = L"\\KTUsageAnalytics.ini";

// folder + "\uninst.ep".
std::wstring DefaultUninstallEntryPoint(std::wstring_view folder);

// The earlier installation folder and uninstaller ("" when none); an empty
// uninstaller with a folder becomes the folder's default entry point.
void ReadInstallRecord(std::wstring& earlierFolder, std::wstring& earlierUninstaller);

// Records the folder, and the uninstall entry point (empty: the folder's
// default) when that file exists.
void WriteInstallRecord(std::wstring_view installFolder, std::wstring_view uninstallEntryPoint);

// Writes "APPStore", "AppName", a new "DeviceID" and, when the per-user data
// folder can be created, "KTUsageAnalyticsIni" into installFolder\set.ini,
// and the time of this moment into the analytics time file.
void WriteSetIni(std::wstring_view installFolder);

// True when both name the same folder and the target's set.ini says
// "IsOverride" = "false" in section "Uninstall".
bool IsOverrideDisabled(std::wstring_view earlierFolder, std::wstring_view targetFolder);

// %APPDATA% (or the shared documents folder) + "\KeltoData\Quibex".
std::wstring GetUserDataFolder();
