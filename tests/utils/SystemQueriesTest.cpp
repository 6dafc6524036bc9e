// Account, identity, connectivity, disk and timing queries of the host library.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <set>
#include <string>

#include "DebugOutputFile.h"
#include "platform/SystemInfo.h"
#include "platform/Time.h"
#include "utils/Account.h"
#include "utils/ElapsedTimer.h"
#include "utils/HardDiskManager.h"
#include "utils/Network.h"

namespace {

using quibex::test::MachineWithDebugOutput;

bool IsUpperHex(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
}
bool IsLowerHex(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
}

TEST(NewGuidString, IsThirtyTwoHexDigitsWithALowerCaseThirdGroup) {
    std::set<std::wstring> seen;
    for (int i = 0; i < 200; ++i) {
        const std::wstring guid = Utils::NewGuidString();
        // Each GUID is 32 digits with no braces or dashes; positions 12 to 15, the third group,
        // must be lower case, and all other positions upper case.
        ASSERT_EQ(guid.size(), 32u);
        for (size_t k = 0; k < guid.size(); ++k) {
            const bool thirdGroup = k >= 12 && k < 16;
            EXPECT_TRUE(thirdGroup ? IsLowerHex(guid[k]) : IsUpperHex(guid[k]))
                << "digit " << k << " of a new GUID";
        }
        seen.insert(guid);
    }
    // Two hundred distinct entries in the set mean no value repeated across these calls.
    EXPECT_EQ(seen.size(), 200u) << "every GUID is new";
}

TEST(Accounts, UnknownAccountIsNoAdministrator) {
    EXPECT_FALSE(Utils::IsAdminAccount(L"no-such-account-quibex"));
}

TEST(Accounts, RootIsAnAdministrator) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs an administrator to run";
    }
    EXPECT_TRUE(Utils::IsRunAsAdmin());
}

TEST(Accounts, ConsoleUserNameLeavesTheOutputAloneOnFailure) {
    std::wstring name = L"unchanged";
    // Either the call fails and leaves the argument as it was, or it succeeds with a non-empty
    // name.
    if (!Utils::GetConsoleUserName(name)) {
        EXPECT_EQ(name, L"unchanged");
    } else {
        EXPECT_FALSE(name.empty());
    }
}

struct NetworkCase {
    const char* network;
    uint32_t reason;
    bool anyFlags;
    const char* logged;  // the message logged without a line break, or ""
};

class CheckNetwork : public MachineWithDebugOutput,
                     public testing::WithParamInterface<NetworkCase> {};

TEST_P(CheckNetwork, ReasonInTheHighHalfFlagsInTheLowHalf) {
    const NetworkCase& c = GetParam();
    // QUIBEX_NETWORK picks the connectivity the machine reports, and CheckNetwork runs between
    // starting and stopping COM.
    setEnv("QUIBEX_NETWORK", std::string(c.network));
    platform::InitializeCom();
    const uint32_t result = Utils::CheckNetwork();
    platform::UninitializeCom();
    EXPECT_EQ(Utils::NetworkReason(result), c.reason);
    EXPECT_EQ(Utils::NetworkFlags(result) != 0, c.anyFlags);
    const std::string text = debugText();
    // An empty logged text means nothing at all may reach the debugger output.
    if (std::string(c.logged).empty()) {
        EXPECT_EQ(text, "");
    } else {
        EXPECT_NE(text.find(std::string("(Utils::CheckNetwork)<")), std::string::npos) << text;
        // The message is logged without a line break, so it is the very end of the output.
        EXPECT_EQ(text.substr(text.size() - std::string(c.logged).size()), c.logged) << text;
    }
}

// Offline gives reason 1 and no flags, a local network gives reason 2 with flags, and the internet
// gives reason 0 with flags and nothing logged.
const NetworkCase kNetworkCases[] = {
    {"offline", 1, false, ">: GetConnectivity 0"},
    {"local", 2, true, ">: get_IsConnectedToInternet:0"},
    {"internet", 0, true, ""},
};

std::string NetworkName(const testing::TestParamInfo<NetworkCase>& info) {
    // The network name becomes the instance's name in test reports.
    return info.param.network;
}

INSTANTIATE_TEST_SUITE_P(Networks, CheckNetwork, testing::ValuesIn(kNetworkCases), NetworkName);

class DiskSpace : public MachineWithDebugOutput {};

TEST_F(DiskSpace, DriveCReportsItsVolume) {
    Utils::HardDiskManager disk;
    // The counters stay zero until a check succeeds. "C:" without a backslash is accepted, and
    // total, free and available bytes must not increase in that order.
    EXPECT_EQ(disk.GetTotalBytes(), 0u);
    ASSERT_TRUE(disk.CheckFreeSpace(L"C:"));
    EXPECT_GT(disk.GetTotalBytes(), 0u);
    EXPECT_LE(disk.GetTotalFreeBytes(), disk.GetTotalBytes());
    EXPECT_LE(disk.GetFreeBytesAvailable(), disk.GetTotalFreeBytes());
    EXPECT_EQ(debugText(), "");
}

TEST_F(DiskSpace, MissingFolderLogsTheErrorAndKeepsTheCounters) {
    Utils::HardDiskManager disk;
    ASSERT_TRUE(disk.CheckFreeSpace(L"C:\\"));
    const uint64_t total = disk.GetTotalBytes();
    // A failing check keeps the counters of the last good check and logs exactly one line.
    EXPECT_FALSE(disk.CheckFreeSpace(L"C:\\no\\such\\folder"));
    EXPECT_EQ(disk.GetTotalBytes(), total);
    const auto lines = debugLines();
    ASSERT_EQ(lines.size(), 1u) << debugText();
    EXPECT_NE(lines[0].find("(Utils::HardDiskManager::CheckFreeSpace)<"), std::string::npos);
    EXPECT_NE(lines[0].find(">: HardDiskManager::CheckFreeSpace FAIL code="), std::string::npos)
        << lines[0];
}

TEST(ElapsedTimer, IsZeroWhileNotRunning) {
    Utils::ElapsedTimer timer;
    // A start tick five seconds back counts for nothing while running is false.
    timer.startTick = platform::TickCount() - 5000;
    EXPECT_EQ(timer.Elapsed(), 0.0f);
}

TEST(ElapsedTimer, CountsSecondsSinceTheStartTick) {
    Utils::ElapsedTimer timer;
    timer.startTick = platform::TickCount() - 1500;
    timer.running = true;
    // A start tick 1500 ticks back must read as at least 1.5; a result in milliseconds would be
    // 1500 and fail the upper bound.
    EXPECT_GE(timer.Elapsed(), 1.5f);
    EXPECT_LT(timer.Elapsed(), 1000.0f);
}

}  // namespace
