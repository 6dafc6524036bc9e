#pragma once
// The command lines the runners give the package's installer and an earlier
// installation's uninstaller. A child process takes at most
// kMaxChildCommandLine characters; longer lines are not started at all.

#include <string>

namespace InstallCommandLines {

inline constexpr size_t kMaxChildCommandLine = 1023;  // a 1024-character buffer with its zero

struct InstallerChoices {
    std::wstring packageCommand;  // the package path in double quotes
    std::wstring folder;          // may be empty
    bool desktopShortcut = false;
    bool quickStartShortcut = false;
    bool consoleUserIsAdmin = false;
    bool processIsAdmin = true;
    std::wstring language;        // may be empty
    std::wstring installCommand;  // the settings' extra text, may be empty
};

std::wstring Installer(const InstallerChoices& choices);

// "<uninstaller> /S -adminact=.. -authorizationact=.. -console=show _?=<folder>".
// A path with blanks is quoted, so that no other program is started in its place.
std::wstring Uninstaller(const std::wstring& uninstallerPath, bool consoleUserIsAdmin,
                         bool processIsAdmin, const std::wstring& folder);

bool Fits(const std::wstring& commandLine);

}  // namespace InstallCommandLines
