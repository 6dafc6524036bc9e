// The short Windows version names and the 64-bit Windows test on simulated
// systems.

#include <gtest/gtest.h>

#include <string>

#include "FreshMachine.h"
#include "utils/WindowsVersion.h"

namespace {

// Pairs a version text for QUIBEX_WINDOWS_VERSION with the short name expected for it.
struct VersionCase {
    const char* simulated;
    const wchar_t* name;
};

// Known major.minor pairs give fixed names. A minor above the last known one on the same major
// gives that name plus "+". Any other major falls back to "major.minor.build". In the last case
// the build 70000 becomes 70000 - 65536 = 4464.
const VersionCase kVersionCases[] = {
    {"4.0.1381", L"XP-"},
    {"5.0.2195", L"2K"},
    {"5.1.2600", L"XP"},
    {"5.2.3790", L"Server 2003"},
    {"5.3.1000", L"XP+"},
    {"6.0.6002", L"Vista"},
    {"6.1.7601", L"7"},
    {"6.2.9200", L"8"},
    {"6.3.9600", L"8.1"},
    {"6.4.9841", L"8.1+"},
    {"10.0.19045", L"10"},
    {"10.0.22631", L"10"},  // Windows 11 reports major 10, minor 0
    {"10.1.100", L"10+"},
    {"11.0.22000", L"11.0.22000"},
    {"7.0.5", L"7.0.5"},
    {"9.9.9", L"9.9.9"},
    // Only the low 16 bits of the build count.
    {"12.0.70000", L"12.0.4464"},
};

// One simulated machine per case: each runs in a process of its own.
class WindowsVersionName : public quibex::test::FreshMachine,
                           public testing::WithParamInterface<VersionCase> {};

TEST_P(WindowsVersionName, NamesTheSimulatedVersion) {
    // Both outputs start as "x" so the test proves the call overwrites them.
    setEnv("QUIBEX_WINDOWS_VERSION", std::string(GetParam().simulated));
    std::wstring family = L"x";
    std::wstring version = L"x";
    Utils::GetWindowsVersionName(family, version);
    EXPECT_EQ(family, L"Windows");
    EXPECT_EQ(version, GetParam().name) << "on Windows " << GetParam().simulated;
}

// gtest accepts only letters, digits and underscores in test names, so dots become underscores;
// "6.1.7601" gives "Windows_6_1_7601".
std::string CaseName(const testing::TestParamInfo<VersionCase>& param) {
    std::string name = std::string("Windows_") + param.param.simulated;
    for (char& c : name) {
        c = c == '.' ? '_' : c;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Versions, WindowsVersionName, testing::ValuesIn(kVersionCases), CaseName);

class ServerR2 : public quibex::test::FreshMachine {};

// SM_SERVERR2 is non-zero only on Windows Server 2003 R2.
TEST_F(ServerR2, NamesServer2003R2WhenTheSystemMetricSaysSo) {
    // The same machine is reused while its environment changes between calls, so the version and
    // the R2 flag must be read again on every call.
    setEnv("QUIBEX_SERVER_R2", "1");
    std::wstring family;
    std::wstring version;
    setEnv("QUIBEX_WINDOWS_VERSION", "5.2.3790");
    Utils::GetWindowsVersionName(family, version);
    EXPECT_EQ(version, L"Server 2003 R2");
    setEnv("QUIBEX_WINDOWS_VERSION", "5.1.2600");
    Utils::GetWindowsVersionName(family, version);
    EXPECT_EQ(version, L"XP") << "the metric concerns Server 2003 only";
    setEnv("QUIBEX_SERVER_R2", "0");
    setEnv("QUIBEX_WINDOWS_VERSION", "5.2.3790");
    Utils::GetWindowsVersionName(family, version);
    EXPECT_EQ(version, L"Server 2003");
}

class DefaultWindowsVersion : public quibex::test::FreshMachine {};

// With no QUIBEX_WINDOWS_VERSION set, the simulated system reports 10.
TEST_F(DefaultWindowsVersion, IsWindowsTen) {
    std::wstring family;
    std::wstring version;
    Utils::GetWindowsVersionName(family, version);
    EXPECT_EQ(version, L"10");
}

class Wow64 : public quibex::test::FreshMachine {};

TEST_F(Wow64, ThirtyTwoBitProcessOnSixtyFourBitWindows) {
    // QUIBEX_WOW64 alone decides what IsWow64 reports on the simulated machine.
    setEnv("QUIBEX_WOW64", "1");
    EXPECT_TRUE(Utils::IsWow64());
}

TEST_F(Wow64, ThirtyTwoBitProcessOnThirtyTwoBitWindows) {
    setEnv("QUIBEX_WOW64", "0");
    EXPECT_FALSE(Utils::IsWow64());
}

}  // namespace
