/*
 * Replaces the route placeholder in a download URL with a route name. The name is chosen from this
 * system's Windows version name and its WOW64 state.
 */
#include <algorithm>
#include <array>

#include "app/settings/InstallerSettings.h"
#include "utils/Text.h"
#include "utils/WindowsVersion.h"

namespace {

// Products that have a 64-bit silent package.
constexpr std::array<int32_t, 5> kProductsWith64BitPackage = {267, 385, 257, 335, 318};

std::wstring RouteForThisSystem() {
    std::wstring family;
    std::wstring version;
    Utils::GetWindowsVersionName(family, version);
    // An XP system takes the XP route before bitness is considered.
    if (version.find(L"XP") != std::wstring::npos) {
        return L"download_silent_xp";
    }
    const bool has64BitPackage =
        std::find(kProductsWith64BitPackage.begin(), kProductsWith64BitPackage.end(), kProductId) !=
        kProductsWith64BitPackage.end();
    // kProductId 568 is not in the list, so has64BitPackage is false and IsWow64 is not called.
    if (has64BitPackage && Utils::IsWow64()) {
        return L"download_silent_64";
    }
    return L"download_silent";
}

}  // namespace

std::wstring ResolveRoute(std::wstring_view url) {
    if (url.find(kRoutePlaceholder) == std::wstring_view::npos) {
        return std::wstring(url);
    }
    return Utils::ReplaceAll(std::wstring(url), kRoutePlaceholder, RouteForThisSystem());
}
