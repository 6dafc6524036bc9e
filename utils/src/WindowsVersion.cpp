/*
 * Builds a short display name for the running Windows version from its major and minor numbers.
 * Pairs that NameOf does not know fall back to "major.minor.build", using only the build's low 16
 * bits.
 */
#include "utils/WindowsVersion.h"

#include "platform/SystemInfo.h"

namespace Utils {

namespace {

// The short name of a version, or empty for versions that have none yet.
std::wstring NameOf(uint32_t major, uint32_t minor) {
    // Every major version below 5 gets the same name.
    if (major <= 4) {
        return L"XP-";
    }
    if (major == 5) {
        switch (minor) {
            case 0:
                return L"2K";
            case 1:
                return L"XP";
            case 2:
                // Major 5, minor 2 is split into two names by a system metric.
                return platform::GetSystemMetric(platform::kMetricServerR2) != 0 ? L"Server 2003 R2"
                                                                                 : L"Server 2003";
            default:
                return L"XP+";
        }
    }
    if (major == 6) {
        switch (minor) {
            case 0:
                return L"Vista";
            case 1:
                return L"7";
            case 2:
                return L"8";
            case 3:
                return L"8.1";
            default:
                return L"8.1+";
        }
    }
    if (major == 10) {
        return minor == 0 ? L"10" : L"10+";
    }
    return {};
}

}  // namespace

void GetWindowsVersionName(std::wstring& family, std::wstring& version) {
    family = L"Windows";
    const platform::WindowsVersion v = platform::GetWindowsVersion();
    // Only the low 16 bits of the build are used: major 11, minor 0 and build 70000 give
    // "11.0.4464".
    const uint32_t build = v.build & 0xFFFF;
    version = NameOf(v.major, v.minor);
    if (version.empty()) {
        version = std::to_wstring(v.major) + L"." + std::to_wstring(v.minor) + L"." +
                  std::to_wstring(build);
    }
}

bool IsWow64() {
    return platform::IsWow64();
}

}  // namespace Utils
