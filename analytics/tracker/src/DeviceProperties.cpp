/*
 * Derives the device and time texts sent with events: a Windows version name and a user-agent, the
 * locale split into language and country, the screen size, GUID texts for new identities, and
 * local date-time texts. No function keeps state except the fallback generator, which NewGuidText
 * shares across calls under its own lock.
 */
#include "analytics/tracker/DeviceProperties.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace kelto::usage {

namespace {

// Values at or above this count as milliseconds. For example, 1700000000123 splits into 1700000000
// seconds and 123 milliseconds, while 1700000000 stays whole seconds.
constexpr int64_t kMillisecondThreshold = 157789440000LL;
constexpr int kGuidRetries = 10;
constexpr uint32_t kFallbackSeed = 5489;

std::string Joined(const platform::WindowsVersion& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
           std::to_string(v.build & 0xFFFF);
}

}  // namespace

// Server R2 matters only for 5.2 on a 32-bit system. Under major 10, the low 16 bits of the build
// decide, so build 19045 gives "10" and build 22621 gives "11". Majors up to 4 give "XP-", and any
// other unnamed major gives the joined major.minor.build.
std::string VersionNameOf(const platform::WindowsVersion& v, bool is64Bit, bool serverR2) {
    constexpr uint32_t kFirstWindows11Build = 22000;
    switch (v.major) {
        case 5:
            if (v.minor == 0)
                return "2K";
            if (v.minor == 1)
                return "XP";
            if (v.minor == 2) {
                if (is64Bit)
                    return "XP64";
                return serverR2 ? "Server 2003 R2" : "Server 2003";
            }
            return "XP+";
        case 6:
            if (v.minor == 0)
                return is64Bit ? "Vista64" : "Vista";
            if (v.minor == 1)
                return is64Bit ? "7" : "7-32";
            if (v.minor == 2)
                return is64Bit ? "8" : "8-32";
            if (v.minor == 3)
                return "8.1";
            return "8.1+";
        case 10:
            if (v.minor == 0)
                return (v.build & 0xFFFF) < kFirstWindows11Build ? "10" : "11";
            return "11+";
        default:
            break;
    }
    if (v.major <= 4) {
        return "XP-";
    }
    return Joined(v);
}

bool IsSystem64Bit() {
    return platform::IsWow64();
}

std::string OsVersionName() {
    return VersionNameOf(platform::GetWindowsVersion(), IsSystem64Bit(),
                         platform::GetSystemMetric(platform::kMetricServerR2) != 0);
}

std::string UserAgentOf(const std::string& versionName, bool is64Bit) {
    return std::string("Mozilla/5.0(") + kOsName + " " + versionName + "; Win" +
           (is64Bit ? "64;)" : "32;)");
}

std::string UserAgent() {
    return UserAgentOf(OsVersionName(), IsSystem64Bit());
}

// An explicit "en_US" is split at its first underscore into "en" and "US" and kept whole as the
// locale. With no underscore, or nothing before it as in "_US", the system language and country
// are used, and if either of those is empty all fields come back empty. "en_" is kept with an
// empty country.
LocaleTexts LocaleRule(const std::string& localeText) {
    LocaleTexts result;
    const size_t underscore = localeText.find('_');
    if (underscore != std::string::npos) {
        result.language = localeText.substr(0, underscore);
        result.country = localeText.substr(underscore + 1);
        result.locale = localeText;
    }
    if (underscore == std::string::npos || result.language.empty()) {
        const std::string language = platform::LocaleLanguage();
        const std::string country = platform::LocaleCountry();
        if (language.empty() || country.empty()) {
            return LocaleTexts{};
        }
        result.language = language;
        result.country = country;
        result.locale = language + "_" + country;
    }
    return result;
}

ScreenSize PrimaryScreenSize() {
    return ScreenSize{platform::GetSystemMetric(platform::kMetricScreenWidth),
                      platform::GetSystemMetric(platform::kMetricScreenHeight)};
}

std::string GuidText(const platform::Guid& g) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(g.data1), static_cast<unsigned>(g.data2),
                  static_cast<unsigned>(g.data3), g.data4[0], g.data4[1], g.data4[2], g.data4[3],
                  g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

// Eight draws fill a GUID-shaped text whose groups are not zero-padded, so its length varies. The
// third group always starts with hex 4: a draw of 0x12345 gives 0x345 | 0x4000 = 0x4345. The
// fourth group lies from 0x8000 to 0xBFFE.
std::string FallbackGuidText(std::mt19937& generator) {
    std::uniform_int_distribution<uint32_t> draw(0, 2147483646u);
    uint32_t d[9] = {};
    for (int i = 1; i <= 8; ++i) {
        d[i] = draw(generator);
    }
    char text[80];
    std::snprintf(text, sizeof text, "%x%x-%x-%x-%x-%x%x%x", d[8], d[7], d[6],
                  (d[5] & 0xFFFu) | 0x4000u, (d[4] % 0x3FFFu) + 0x8000u, d[3], d[2], d[1]);
    return text;
}

// Makes up to eleven system attempts in all before the shared fallback generator is used, and only
// under its mutex.
std::string NewGuidText() {
    platform::Guid guid;
    if (platform::NewGuid(&guid)) {
        return GuidText(guid);
    }
    for (int attempt = 0; attempt < kGuidRetries; ++attempt) {
        if (platform::NewGuid(&guid)) {
            return GuidText(guid);
        }
    }
    static std::mutex fallbackMutex;
    static std::mt19937 fallback(kFallbackSeed);
    std::lock_guard<std::mutex> lock(fallbackMutex);
    return FallbackGuidText(fallback);
}

SplitTime SplitSecondsOrMilliseconds(int64_t value) {
    if (value >= kMillisecondThreshold) {
        return SplitTime{value / 1000, static_cast<int32_t>(value % 1000)};
    }
    return SplitTime{value, 0};
}

std::string DateTimeText(int64_t secondsOrMilliseconds) {
    const SplitTime split = SplitSecondsOrMilliseconds(secondsOrMilliseconds);
    const std::time_t seconds = static_cast<std::time_t>(split.seconds);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  split.milliseconds);
    return text;
}

}  // namespace kelto::usage
