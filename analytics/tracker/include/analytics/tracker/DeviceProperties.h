#pragma once
// Descriptions of the machine the tracker attaches to records: the Windows
// version name, the 64-bit test, the user agent, the locale, the primary
// screen, new identities (GUID texts) and date-time texts.

#include <cstdint>
#include <random>
#include <string>

#include "platform/SystemInfo.h"

namespace kelto::usage {

inline constexpr const char* kOsName = "Windows";

// The short name of a Windows version ("XP", "7-32", "10", "11", ...).
std::string VersionNameOf(const platform::WindowsVersion& version, bool is64Bit, bool serverR2);
// The same for this machine.
std::string OsVersionName();
bool IsSystem64Bit();

// "Mozilla/5.0(Windows <version name>; Win64;)" or "...; Win32;)".
std::string UserAgentOf(const std::string& versionName, bool is64Bit);
std::string UserAgent();

struct LocaleTexts {
    std::string locale;
    std::string language;
    std::string country;
};
// Locale, language and country for a locale text such as "zh_CN"; texts
// without "_" (or with nothing before it) fall back to the user's locale.
LocaleTexts LocaleRule(const std::string& localeText);

struct ScreenSize {
    int width = 0;
    int height = 0;
};
ScreenSize PrimaryScreenSize();

// A new upper-case GUID text of 36 characters; after repeated failures of the
// system's GUID source a fallback text from a Mersenne Twister.
std::string NewGuidText();
std::string GuidText(const platform::Guid& guid);
std::string FallbackGuidText(std::mt19937& generator);

// A value of 157 789 440 000 or more is milliseconds, a smaller one seconds.
struct SplitTime {
    int64_t seconds = 0;
    int32_t milliseconds = 0;
};
SplitTime SplitSecondsOrMilliseconds(int64_t value);
// Local time "YYYY-MM-DD hh:mm:ss.mmm" of a value in seconds or milliseconds.
std::string DateTimeText(int64_t secondsOrMilliseconds);

}  // namespace kelto::usage
