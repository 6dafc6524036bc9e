#pragma once
// Facts of the emulated machine that Linux cannot answer are simulated:
// QUIBEX_WINDOWS_VERSION ("major.minor.build", default 10.0.19045),
// QUIBEX_WOW64 (1/0, default 1 on a 64-bit host), QUIBEX_NETWORK
// (offline | local | internet overrides the connectivity probe),
// QUIBEX_SCREEN_SIZE ("WxH", default 1920x1080 when no display says otherwise).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct WindowsVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;  // without the 0xF0000000 release flag
};
// What ntdll's version-numbers query answers.
WindowsVersion GetWindowsVersion();

inline constexpr int kMetricScreenWidth = 0;   // SM_CXSCREEN
inline constexpr int kMetricScreenHeight = 1;  // SM_CYSCREEN
inline constexpr int kMetricServerR2 = 89;     // SM_SERVERR2
int GetSystemMetric(int index);
// The window system tells the size of the display it opened (DISPLAY), so
// that asking for the screen size never opens a second connection to it.
void NoteDisplayScreenSize(int width, int height);

// A 32-bit process on 64-bit Windows (IsWow64Process).
bool IsWow64();
// Processor architecture of the machine: 9 x64, 0 x86 (GetNativeSystemInfo).
uint16_t NativeProcessorArchitecture();

// Whether the process token is in the Administrators group: effective user id
// 0 or membership of the sudo, wheel or admin group.
bool IsAdministratorToken();
// Privilege level of a local account: 0 guest, 1 user, 2 administrator;
// nullopt when no such account exists.
std::optional<uint32_t> GetAccountPrivilege(const std::wstring& accountName);
// User name of the console session; nullopt when it cannot be told.
std::optional<std::wstring> GetConsoleUserName();

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};
};
// A new random (version 4) GUID from a strong random source; false when the
// source fails.
bool NewGuid(Guid* guid);

// Network List Manager answers.
inline constexpr uint32_t kConnectivityDisconnected = 0x0000;
inline constexpr uint32_t kConnectivityIpv4NoTraffic = 0x0001;
inline constexpr uint32_t kConnectivityIpv4Subnet = 0x0010;
inline constexpr uint32_t kConnectivityIpv4LocalNetwork = 0x0020;
inline constexpr uint32_t kConnectivityIpv4Internet = 0x0040;
struct Connectivity {
    bool managerAvailable = true;  // false: the manager could not be created
    uint32_t flags = 0;            // kConnectivity* bits
    bool connectedToInternet = false;
};
// No interface up: no connectivity; up but no default route: local network
// only; otherwise the Internet. QUIBEX_NETWORK_ROOT names a folder holding
// sys/class/net and proc/net files read in place of the host's (tests).
Connectivity QueryConnectivity();

// Locale: ISO 639 language ("zh") and ISO 3166 country ("CN") of the user.
std::string LocaleLanguage();
std::string LocaleCountry();
// The desktop's locale name as its variables give it: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty ("zh_CN.UTF-8"); none when
// the desktop sets none of them.
std::optional<std::string> DesktopLocaleName();

// COM apartment set-up: nothing to do here, but callers keep the pairing.
bool InitializeCom();
void UninitializeCom();

}  // namespace platform
