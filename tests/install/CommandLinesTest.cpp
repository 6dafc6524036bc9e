// The command lines of the package's installer and of the uninstaller.

#include <gtest/gtest.h>

#include <string>

#include "install/CommandLines.h"

namespace quibex::test {
namespace {

using InstallCommandLines::InstallerChoices;

// One table row: the choices handed to InstallCommandLines::Installer and the whole line it must
// build; `what` is printed when the row fails.
struct InstallerLineCase {
    const char* what;
    InstallerChoices choices;
    std::wstring expected;
};

// The package command is fixed and quoted, so every expected line can start with kHead; the
// defaults (both shortcuts, process admin, console user not admin) give "-adminact=false
// -authorizationact=true -dsc=true -ssc=true", as in the first three rows.
InstallerChoices Choices(std::wstring folder, std::wstring language, std::wstring command,
                         bool desktop = true, bool quickStart = true, bool consoleAdmin = false,
                         bool processAdmin = true) {
    InstallerChoices choices;
    choices.packageCommand = L"\"C:\\Program Files\\App\\__Package_Quibex.exe\"";
    choices.folder = std::move(folder);
    choices.language = std::move(language);
    choices.installCommand = std::move(command);
    choices.desktopShortcut = desktop;
    choices.quickStartShortcut = quickStart;
    choices.consoleUserIsAdmin = consoleAdmin;
    choices.processIsAdmin = processAdmin;
    return choices;
}

// The quoted package command, then the switches every row expects unchanged in front of the
// per-choice ones.
const std::wstring kHead =
    L"\"C:\\Program Files\\App\\__Package_Quibex.exe\" /S -console=show -version=1.0.0";

// The rows fix the order: -adminact from consoleUserIsAdmin, -authorizationact from
// processIsAdmin, -dsc, -ssc, -inslang only when a language is set, the install command verbatim,
// then a quoted -instdir and an unquoted /D= as the very last switch; both of the last two are
// left out for an empty folder.
const InstallerLineCase kInstallerCases[] = {
    {"folder with blanks: quoted -instdir, then /D= unquoted and last",
     Choices(L"C:\\Program Files\\App", L"", L""),
     kHead + L" -adminact=false -authorizationact=true -dsc=true -ssc=true"
             L" -instdir=\"C:\\Program Files\\App\" /D=C:\\Program Files\\App"},
    {"no folder: neither -instdir nor /D=", Choices(L"", L"", L""),
     kHead + L" -adminact=false -authorizationact=true -dsc=true -ssc=true"},
    {"language in quotes", Choices(L"", L"zh-CN", L""),
     kHead + L" -adminact=false -authorizationact=true -dsc=true -ssc=true -inslang=\"zh-CN\""},
    {"install command as it stands, before the folder",
     Choices(L"D:\\Q", L"", L"-channel=42 -x", false, false, true, false),
     kHead + L" -adminact=true -authorizationact=false -dsc=false -ssc=false -channel=42 -x"
             L" -instdir=\"D:\\Q\" /D=D:\\Q"},
    {"everything", Choices(L"C:\\Q", L"en-US", L"-a", true, false, true, true),
     kHead + L" -adminact=true -authorizationact=true -dsc=true -ssc=false -inslang=\"en-US\" -a"
             L" -instdir=\"C:\\Q\" /D=C:\\Q"},
};

class InstallerCommandLine : public ::testing::TestWithParam<InstallerLineCase> {};

TEST_P(InstallerCommandLine, CarriesTheChoicesInOrder) {
    EXPECT_EQ(InstallCommandLines::Installer(GetParam().choices), GetParam().expected)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Table, InstallerCommandLine, ::testing::ValuesIn(kInstallerCases));

// One row: the uninstaller's path, the console-user and process admin flags, the folder, and the
// whole expected line.
struct UninstallerLineCase {
    std::wstring path;
    bool consoleAdmin;
    bool processAdmin;
    std::wstring folder;
    std::wstring expected;
};

// The rows expect the program path quoted only when it holds a blank, and the folder after "_?="
// unquoted and last, even with blanks and parentheses as in the second row.
const UninstallerLineCase kUninstallerCases[] = {
    {L"C:\\T\\Quibex_un_asa.exe", true, false, L"C:\\Q",
     L"C:\\T\\Quibex_un_asa.exe /S -adminact=true -authorizationact=false -console=show _?=C:\\Q"},
    {L"C:\\T\\u.exe", false, true, L"C:\\Program Files (x86)\\Quibex",
     L"C:\\T\\u.exe /S -adminact=false -authorizationact=true -console=show"
     L" _?=C:\\Program Files (x86)\\Quibex"},
    // A blank in the program's path would let "C:\My.exe" start instead.
    {L"C:\\My Temp\\Quibex_un_asa.exe", false, false, L"C:\\Q",
     L"\"C:\\My Temp\\Quibex_un_asa.exe\" /S -adminact=false -authorizationact=false"
     L" -console=show _?=C:\\Q"},
};

class UninstallerCommandLine : public ::testing::TestWithParam<UninstallerLineCase> {};

TEST_P(UninstallerCommandLine, NamesTheFolderLast) {
    const auto& c = GetParam();
    EXPECT_EQ(InstallCommandLines::Uninstaller(c.path, c.consoleAdmin, c.processAdmin, c.folder),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, UninstallerCommandLine, ::testing::ValuesIn(kUninstallerCases));

// Checks both edges of the bound: 1023 characters fit, 1024 do not.
TEST(ChildCommandLine, FitsInTheChildProcessBufferUpTo1023Characters) {
    EXPECT_TRUE(InstallCommandLines::Fits(std::wstring(1023, L'a')));
    EXPECT_FALSE(InstallCommandLines::Fits(std::wstring(1024, L'a')));
}

}  // namespace
}  // namespace quibex::test
