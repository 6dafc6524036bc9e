/*
 * Builds the command lines of the child installer and uninstaller, and checks that a line is
 * within the allowed length.
 */
#include "install/CommandLines.h"

#include "platform/Process.h"

namespace InstallCommandLines {

namespace {

const wchar_t* TrueFalse(bool value) {
    return value ? L"true" : L"false";
}

}  // namespace

// The order is fixed: the package command, then the fixed switches, then the optional language and
// extra command, with the folder switches last.
std::wstring Installer(const InstallerChoices& choices) {
    std::wstring line = choices.packageCommand;
    line += L" /S -console=show -version=1.0.0";
    line += L" -adminact=";
    line += TrueFalse(choices.consoleUserIsAdmin);
    line += L" -authorizationact=";
    line += TrueFalse(choices.processIsAdmin);
    line += L" -dsc=";
    line += TrueFalse(choices.desktopShortcut);
    line += L" -ssc=";
    line += TrueFalse(choices.quickStartShortcut);
    if (!choices.language.empty()) {
        line += L" -inslang=" + platform::QuoteText(choices.language);
    }
    if (!choices.installCommand.empty()) {
        line += L" " + choices.installCommand;
    }
    if (!choices.folder.empty()) {
        // Quoted by the Windows rules: a folder ending in "\" keeps the next switch apart.
        line += L" -instdir=" + platform::QuoteText(choices.folder);
        // NSIS takes "/D=" unquoted and last.
        line += L" /D=" + choices.folder;
    }
    return line;
}

std::wstring Uninstaller(const std::wstring& uninstallerPath, bool consoleUserIsAdmin,
                         bool processIsAdmin, const std::wstring& folder) {
    bool needsQuotes = uninstallerPath.find_first_of(L" \t") != std::wstring::npos;
    std::wstring line = needsQuotes ? L"\"" + uninstallerPath + L"\"" : uninstallerPath;
    line += L" /S -adminact=";
    line += TrueFalse(consoleUserIsAdmin);
    line += L" -authorizationact=";
    line += TrueFalse(processIsAdmin);
    // The folder follows _?= unquoted, at the end of the line.
    line += L" -console=show _?=" + folder;
    return line;
}

// A line exactly at the limit still fits.
bool Fits(const std::wstring& commandLine) {
    return commandLine.size() <= kMaxChildCommandLine;
}

}  // namespace InstallCommandLines
