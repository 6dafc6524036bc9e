#pragma once
// Where an installation goes, and which earlier installation is removed
// first. Main thread.

#include <string>

#include "install/AdminRights.h"

// The earlier folder when its uninstaller still exists; otherwise
// %APPDATA%\velmorin\Quibex for an administrator at the console in an
// elevated process, else the 32-bit program files folder + "\Quibex".
std::wstring DefaultInstallDir(const std::wstring& earlierFolder,
                               const std::wstring& earlierUninstaller, const AdminRights& rights);

// The uninstaller the orchestrator runs first: the earlier one, or none when
// the earlier installation forbids overriding the same folder.
std::wstring EarlierUninstallerToRemove(const std::wstring& earlierFolder,
                                        const std::wstring& earlierUninstaller,
                                        const std::wstring& folder);
