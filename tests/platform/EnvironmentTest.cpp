/*
 * Checks how the platform layer answers environment lookups. Windows variables come from the
 * profile folder and fixed system folders without changing the host environment. Names match
 * case-insensitively, and a host value of the same name wins. SetEnvironmentVariable and
 * ExpandEnvironmentStrings change and read what the installer sees.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "FreshMachine.h"
#include "platform/Environment.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

class EnvironmentTest : public quibex::test::FreshMachine {};

TEST_F(EnvironmentTest, WindowsVariablesPointIntoTheSystemRoot) {
    // The profile-based expectations are built from this, and USERNAME is expected to be its last
    // path part.
    const std::wstring profile = platform::GetSpecialFolder(platform::SpecialFolder::Profile);
    struct VariableCase {
        const wchar_t* name;
        std::wstring expected;
    };
    // ProgramFiles and ProgramFiles(x86) both give the x86 folder, while ProgramW6432 gives the
    // plain one; lowercase "appdata" gets the same value as APPDATA.
    const VariableCase kCases[] = {
        {L"APPDATA", profile + L"\\AppData\\Roaming"},
        {L"appdata", profile + L"\\AppData\\Roaming"},
        {L"LOCALAPPDATA", profile + L"\\AppData\\Local"},
        {L"TEMP", profile + L"\\AppData\\Local\\Temp"},
        {L"TMP", profile + L"\\AppData\\Local\\Temp"},
        {L"USERPROFILE", profile},
        {L"USERNAME", platform::FileNamePart(profile)},
        {L"ProgramFiles", L"C:\\Program Files (x86)"},
        {L"ProgramFiles(x86)", L"C:\\Program Files (x86)"},
        {L"ProgramW6432", L"C:\\Program Files"},
        {L"PUBLIC", L"C:\\Users\\Public"},
        {L"SystemRoot", L"C:\\Windows"},
        {L"windir", L"C:\\Windows"},
        {L"SystemDrive", L"C:"},
        {L"OS", L"Windows_NT"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(platform::GetEnvironmentVariable(c.name), c.expected)
            << fs::path(c.name).string();
    }
    // The host environment is left as it was.
    EXPECT_EQ(std::getenv("APPDATA"), nullptr);
    // The derived folder also exists on the host side once mapped through ToHostPath.
    EXPECT_TRUE(fs::is_directory(*platform::ToHostPath(profile + L"\\AppData\\Roaming")));
}

TEST_F(EnvironmentTest, HostValuesWin) {
    setEnv("APPDATA", "D:\\Roaming");
    // The host value is given as UTF-8 bytes and expected back as the matching wide character,
    // under a lowercase name.
    setEnv("QUIBEX_TEST_VALUE", "\xE5\xB4\xA9");
    EXPECT_EQ(platform::GetEnvironmentVariable(L"APPDATA"), L"D:\\Roaming");
    EXPECT_EQ(platform::GetEnvironmentVariable(L"quibex_test_value"), L"\u5D29");
    EXPECT_FALSE(platform::GetEnvironmentVariable(L"QUIBEX_NO_SUCH_VARIABLE").has_value());
    // An empty name and a name holding "=" match nothing.
    EXPECT_FALSE(platform::GetEnvironmentVariable(L"").has_value());
    EXPECT_FALSE(platform::GetEnvironmentVariable(L"A=B").has_value());
}

TEST_F(EnvironmentTest, SetAndRemoveChangeWhatTheInstallerSees) {
    const std::wstring value = L"C:\\Elsewhere";
    ASSERT_TRUE(platform::SetEnvironmentVariable(L"APPDATA", &value));
    EXPECT_EQ(platform::GetEnvironmentVariable(L"AppData"), value);
    // A null value pointer removes the variable; afterwards even the derived APPDATA is gone.
    ASSERT_TRUE(platform::SetEnvironmentVariable(L"APPDATA", nullptr));
    EXPECT_FALSE(platform::GetEnvironmentVariable(L"APPDATA").has_value());
    const std::wstring mine = L"mine";
    ASSERT_TRUE(platform::SetEnvironmentVariable(L"QUIBEX_OWN", &mine));
    EXPECT_EQ(platform::GetEnvironmentVariable(L"QUIBEX_OWN"), L"mine");
    // An empty name or one holding "=" is refused when setting, as in lookups.
    EXPECT_FALSE(platform::SetEnvironmentVariable(L"BAD=NAME", &mine));
    EXPECT_FALSE(platform::SetEnvironmentVariable(L"", &mine));
}

TEST_F(EnvironmentTest, ExpandsReferences) {
    setEnv("QUIBEX_A", "alpha");
    struct ExpandCase {
        std::wstring text;
        std::wstring expected;
    };
    // Unknown references and lone percent signs stay as written. In "%UNKNOWN_Q%QUIBEX_A%" the
    // unknown name keeps its opening % and text, and its closing % is reused to open %QUIBEX_A%,
    // giving "%UNKNOWN_Qalpha".
    const ExpandCase kCases[] = {
        {L"%QUIBEX_A%\\x", L"alpha\\x"},
        {L"%quibex_a%%QUIBEX_A%", L"alphaalpha"},
        {L"%UNKNOWN_Q%\\x", L"%UNKNOWN_Q%\\x"},
        {L"100%", L"100%"},
        {L"%%", L"%%"},
        {L"%UNKNOWN_Q%QUIBEX_A%", L"%UNKNOWN_Qalpha"},
        {L"no references", L"no references"},
        {L"%SystemRoot%\\System32", L"C:\\Windows\\System32"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(platform::ExpandEnvironmentStrings(c.text), c.expected)
            << fs::path(c.text).string();
    }
}

}  // namespace
