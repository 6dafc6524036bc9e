/*
 * Tests the simulated system queries: Windows version, screen metrics, WOW64 and processor
 * architecture, console user and privileges, GUID generation, network connectivity and locale.
 * Most answers come from QUIBEX_ environment variables, which each case sets with setEnv, where
 * std::nullopt unsets a variable. Connectivity can instead be derived from a fake sysfs and procfs
 * tree named by QUIBEX_NETWORK_ROOT.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <vector>

#include "FreshMachine.h"
#include "platform/SystemInfo.h"

namespace {

using platform::Connectivity;

class SystemInfoTest : public quibex::test::FreshMachine {};

TEST_F(SystemInfoTest, WindowsVersionIsSimulated) {
    struct VersionCase {
        std::optional<std::string> setting;
        uint32_t major, minor, build;
    };
    // A setting that does not parse as numbers, including an empty one, falls back to 10.0.19045
    // just like an unset one. A missing build part becomes 0, and the build keeps only its low 16
    // bits, so 70000 reads as 4464.
    const VersionCase kCases[] = {
        {std::nullopt, 10, 0, 19045},
        {"10.0.22621", 10, 0, 22621},
        {"5.1.2600", 5, 1, 2600},
        {"6.1", 6, 1, 0},
        {"10.0.70000", 10, 0, 70000 & 0xFFFF},
        {"garbage", 10, 0, 19045},
        {"10.x.1", 10, 0, 19045},
        {"", 10, 0, 19045},
    };
    for (const auto& c : kCases) {
        setEnv("QUIBEX_WINDOWS_VERSION", c.setting);
        const auto version = platform::GetWindowsVersion();
        EXPECT_EQ(version.major, c.major) << c.setting.value_or("(unset)");
        EXPECT_EQ(version.minor, c.minor) << c.setting.value_or("(unset)");
        EXPECT_EQ(version.build, c.build) << c.setting.value_or("(unset)");
    }
}

TEST_F(SystemInfoTest, MetricsAndArchitecture) {
    // Screen size is given as WIDTHxHEIGHT. With a setting that does not parse and DISPLAY unset,
    // the width falls back to 1920.
    setEnv("QUIBEX_SCREEN_SIZE", "1366x768");
    EXPECT_EQ(platform::GetSystemMetric(platform::kMetricScreenWidth), 1366);
    EXPECT_EQ(platform::GetSystemMetric(platform::kMetricScreenHeight), 768);
    setEnv("QUIBEX_SCREEN_SIZE", "nonsense");
    setEnv("DISPLAY", std::nullopt);
    EXPECT_EQ(platform::GetSystemMetric(platform::kMetricScreenWidth), 1920);
    // The Server R2 metric is 0 without QUIBEX_SERVER_R2 and 1 once it is set along with a
    // 5.2.3790 version. An unknown metric index gives 0.
    EXPECT_EQ(platform::GetSystemMetric(platform::kMetricServerR2), 0);
    setEnv("QUIBEX_WINDOWS_VERSION", "5.2.3790");
    setEnv("QUIBEX_SERVER_R2", "1");
    EXPECT_EQ(platform::GetSystemMetric(platform::kMetricServerR2), 1);
    EXPECT_EQ(platform::GetSystemMetric(12345), 0);

    // QUIBEX_WOW64 forces the answer, and the architecture code with it: 9 when set to 1 and 0
    // when set to 0. When it is unset, IsWow64 is true exactly when the test binary has 8-byte
    // pointers.
    setEnv("QUIBEX_WOW64", "1");
    EXPECT_TRUE(platform::IsWow64());
    EXPECT_EQ(platform::NativeProcessorArchitecture(), 9);
    setEnv("QUIBEX_WOW64", "0");
    EXPECT_FALSE(platform::IsWow64());
    EXPECT_EQ(platform::NativeProcessorArchitecture(), 0);
    setEnv("QUIBEX_WOW64", std::nullopt);
    EXPECT_EQ(platform::IsWow64(), sizeof(void*) == 8);
}

// The console user defaults to a nonempty name, and QUIBEX_ADMIN moves its privilege between 2 and
// 1. With the variable unset, root gets 2, while unknown or empty accounts give nullopt.
// QUIBEX_CONSOLE_USER overrides the name, and an empty value means there is no console user.
TEST_F(SystemInfoTest, AccountsAndAdministrators) {
    auto user = platform::GetConsoleUserName();
    ASSERT_TRUE(user.has_value());
    EXPECT_FALSE(user->empty());
    setEnv("QUIBEX_ADMIN", "1");
    EXPECT_TRUE(platform::IsAdministratorToken());
    EXPECT_EQ(platform::GetAccountPrivilege(*user), 2u);
    setEnv("QUIBEX_ADMIN", "0");
    EXPECT_FALSE(platform::IsAdministratorToken());
    EXPECT_EQ(platform::GetAccountPrivilege(*user), 1u);
    setEnv("QUIBEX_ADMIN", std::nullopt);
    EXPECT_EQ(platform::GetAccountPrivilege(L"root"), 2u);
    EXPECT_FALSE(platform::GetAccountPrivilege(L"no-such-account-quibex").has_value());
    EXPECT_FALSE(platform::GetAccountPrivilege(L"").has_value());

    setEnv("QUIBEX_CONSOLE_USER", "alice");
    EXPECT_EQ(platform::GetConsoleUserName(), L"alice");
    setEnv("QUIBEX_CONSOLE_USER", "");
    EXPECT_FALSE(platform::GetConsoleUserName().has_value());
}

TEST_F(SystemInfoTest, GuidsAreRandomVersionFour) {
    // The set keys on all four fields, so its size counts distinct GUIDs, and all 200 must differ.
    std::set<std::tuple<uint32_t, uint16_t, uint16_t, std::array<uint8_t, 8>>> seen;
    for (int i = 0; i < 200; ++i) {
        platform::Guid guid;
        ASSERT_TRUE(platform::NewGuid(&guid));
        // The top four bits of data3 hold the version, and the top two bits of data4[0] must be 10
        // for the RFC 4122 variant.
        EXPECT_EQ(guid.data3 >> 12, 4) << "version 4";
        EXPECT_EQ(guid.data4[0] & 0xC0, 0x80) << "RFC 4122 variant";
        seen.insert({guid.data1, guid.data2, guid.data3, guid.data4});
    }
    EXPECT_EQ(seen.size(), 200u);
    // A null output pointer is refused.
    EXPECT_FALSE(platform::NewGuid(nullptr));
}

TEST_F(SystemInfoTest, ConnectivityCanBeSimulated) {
    struct NetworkCase {
        const char* setting;
        bool managerAvailable;
        uint32_t flags;
        bool internet;
    };
    // Each named setting fixes the answer; only "unavailable" reports no connection manager, with
    // flags 0.
    const NetworkCase kCases[] = {
        {"offline", true, platform::kConnectivityDisconnected, false},
        {"local", true, platform::kConnectivityIpv4LocalNetwork, false},
        {"internet", true, platform::kConnectivityIpv4Internet, true},
        {"unavailable", false, 0, false},
    };
    for (const auto& c : kCases) {
        setEnv("QUIBEX_NETWORK", c.setting);
        const Connectivity result = platform::QueryConnectivity();
        EXPECT_EQ(result.managerAvailable, c.managerAvailable) << c.setting;
        EXPECT_EQ(result.flags, c.flags) << c.setting;
        EXPECT_EQ(result.connectedToInternet, c.internet) << c.setting;
    }
    // The host's own answer is one of the three states.
    setEnv("QUIBEX_NETWORK", std::nullopt);
    const Connectivity host = platform::QueryConnectivity();
    EXPECT_TRUE(host.managerAvailable);
    EXPECT_TRUE(host.flags == platform::kConnectivityDisconnected ||
                host.flags == platform::kConnectivityIpv4LocalNetwork ||
                host.flags == platform::kConnectivityIpv4Internet);
    // connectedToInternet must agree with the flags, and is true only for the internet state.
    EXPECT_EQ(host.connectedToInternet, host.flags == platform::kConnectivityIpv4Internet);
}

// Each case builds its own tree of interface state files and route tables, points
// QUIBEX_NETWORK_ROOT at it and checks the resulting state. The cases set the rules. Loopback
// routes do not count. An interface must be up, or report unknown with carrier 1. A default route,
// IPv4 or IPv6, on such an interface means internet, while an up interface with no default route
// or no route tables means local network.
TEST_F(SystemInfoTest, ConnectivityFollowsInterfacesAndDefaultRoutes) {
    struct Interface {
        const char* name;
        const char* operstate;
        const char* carrier;
    };
    struct RouteCase {
        const char* what;
        std::vector<Interface> interfaces;
        std::string routes;   // lines of proc/net/route after its title line
        std::string routes6;  // proc/net/ipv6_route
        uint32_t flags;
    };
    // Route-table rows without their interface name, which each case prepends; the case names use
    // kDefault as a default route and kSubnet as a route with no way out.
    const std::string kDefault = "\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    const std::string kSubnet = "\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    // An ipv6_route row without its final interface field, which the case appends together with
    // the newline.
    const std::string kDefault6 =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 ";
    const RouteCase kCases[] = {
        {"only the loopback",
         {{"lo", "unknown", "1"}},
         "lo" + kDefault,
         "",
         platform::kConnectivityDisconnected},
        {"a cable unplugged",
         {{"eth0", "down", "0"}},
         "eth0" + kDefault,
         "",
         platform::kConnectivityDisconnected},
        {"up on a subnet without a way out",
         {{"eth0", "up", "1"}},
         "eth0" + kSubnet,
         "",
         platform::kConnectivityIpv4LocalNetwork},
        {"up with a default route",
         {{"eth0", "up", "1"}},
         "eth0" + kSubnet + "eth0" + kDefault,
         "",
         platform::kConnectivityIpv4Internet},
        {"the default route on an interface that is down",
         {{"eth0", "up", "1"}, {"wlan0", "down", "0"}},
         "wlan0" + kDefault,
         "",
         platform::kConnectivityIpv4LocalNetwork},
        {"a tunnel that reports no state but carries",
         {{"tun0", "unknown", "1"}},
         "tun0" + kDefault,
         "",
         platform::kConnectivityIpv4Internet},
        {"a tunnel without carrier",
         {{"tun0", "unknown", "0"}},
         "tun0" + kDefault,
         "",
         platform::kConnectivityDisconnected},
        {"an IPv6 default route only",
         {{"eth0", "up", "1"}},
         "",
         kDefault6 + "eth0\n",
         platform::kConnectivityIpv4Internet},
        {"no route tables at all",
         {{"eth0", "up", "1"}},
         "",
         "",
         platform::kConnectivityIpv4LocalNetwork},
    };
    // QUIBEX_NETWORK is unset so that a named setting cannot decide the answer instead of the
    // tree.
    setEnv("QUIBEX_NETWORK", std::nullopt);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const auto& c = kCases[i];
        // A separate folder per case keeps the files of earlier cases out of later ones.
        const auto root = sysroot() / ("network-" + std::to_string(i));
        std::filesystem::create_directories(root / "sys" / "class" / "net");
        for (const auto& nic : c.interfaces) {
            const auto folder = root / "sys" / "class" / "net" / nic.name;
            writeFile(folder / "operstate", std::string(nic.operstate) + "\n");
            writeFile(folder / "carrier", std::string(nic.carrier) + "\n");
        }
        if (!c.routes.empty()) {
            // The title line goes before the rows, since each case's routes string holds only the
            // lines after it.
            writeFile(root / "proc" / "net" / "route",
                      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU"
                      "\tWindow\tIRTT\n" +
                          c.routes);
        }
        if (!c.routes6.empty()) {
            writeFile(root / "proc" / "net" / "ipv6_route", c.routes6);
        }
        setEnv("QUIBEX_NETWORK_ROOT", root.string());
        const Connectivity result = platform::QueryConnectivity();
        EXPECT_TRUE(result.managerAvailable) << c.what;
        EXPECT_EQ(result.flags, c.flags) << c.what;
        EXPECT_EQ(result.connectedToInternet, c.flags == platform::kConnectivityIpv4Internet)
            << c.what;
    }
}

// LC_ALL takes precedence over LANG, and the codeset and any @ modifier are dropped; "C" and an
// unset LANG both give en and US. LC_MESSAGES is unset first so a value inherited from the test
// environment cannot take part.
TEST_F(SystemInfoTest, LocaleComesFromTheLocaleVariables) {
    struct LocaleCase {
        std::optional<std::string> lang;
        std::optional<std::string> all;
        const char* language;
        const char* country;
    };
    const LocaleCase kCases[] = {
        {"zh_CN.UTF-8", std::nullopt, "zh", "CN"}, {"en_GB.UTF-8", "zh_TW", "zh", "TW"},
        {"C", std::nullopt, "en", "US"},           {std::nullopt, std::nullopt, "en", "US"},
        {"de_DE@euro", std::nullopt, "de", "DE"},
    };
    setEnv("LC_MESSAGES", std::nullopt);
    for (const auto& c : kCases) {
        setEnv("LANG", c.lang);
        setEnv("LC_ALL", c.all);
        EXPECT_EQ(platform::LocaleLanguage(), c.language) << c.lang.value_or("(unset)");
        EXPECT_EQ(platform::LocaleCountry(), c.country) << c.lang.value_or("(unset)");
    }
    // COM initialization must succeed, and it is paired with UninitializeCom.
    EXPECT_TRUE(platform::InitializeCom());
    platform::UninitializeCom();
}

}  // namespace
