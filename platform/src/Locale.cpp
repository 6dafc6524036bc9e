// The user's locale from the host's locale variables ("zh_CN.UTF-8" gives
// "zh" and "CN"); "en" and "US" when none names a language.
#include <optional>
#include <string>

#include "Machine.h"
#include "platform/SystemInfo.h"

namespace platform {

namespace {

// The values used when no usable locale is named.
struct LocaleParts {
    std::string language = "en";
    std::string country = "US";
};

// Cuts at the first "." or "@", then splits at "_". Example: "de_AT@euro" gives "de" and "AT",
// while "fr" gives "fr" with an empty country, not "US". "C", "POSIX", an empty language ("_US")
// or one longer than 8 characters fall back to en/US.
LocaleParts UserLocale() {
    if (const std::optional<std::string> name = DesktopLocaleName()) {
        std::string text = name->substr(0, name->find_first_of(".@"));
        if (text == "C" || text == "POSIX") {
            return {};
        }
        const auto underscore = text.find('_');
        LocaleParts parts;
        parts.language = text.substr(0, underscore);
        parts.country =
            underscore == std::string::npos ? std::string() : text.substr(underscore + 1);
        if (parts.language.empty() || parts.language.size() > 8) {
            return {};
        }
        return parts;
    }
    return {};
}

}  // namespace

std::optional<std::string> DesktopLocaleName() {
    // The first non-empty of these, in this order, names the locale.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = detail::HostVariable(variable);
        if (value != nullptr && value[0] != '\0') {
            return std::string(value);
        }
    }
    return std::nullopt;
}

// Each call reads the environment again.
std::string LocaleLanguage() {
    return UserLocale().language;
}

std::string LocaleCountry() {
    return UserLocale().country;
}

}  // namespace platform
