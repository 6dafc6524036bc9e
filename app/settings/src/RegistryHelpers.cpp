/*
 * Stores and reads string values under the install record key of the current user. Writing creates
 * the key first each time, so no earlier setup is needed.
 */
#include "app/settings/RegistryHelpers.h"

#include "app/settings/InstallRecords.h"
#include "platform/Registry.h"

namespace Utils {

bool RegWriteString(std::wstring_view valueName, std::wstring_view text) {
    if (!platform::RegistryCreateKey(platform::RegistryRoot::CurrentUser, kInstallRecordKey)) {
        return false;
    }
    return platform::RegistrySetValue(platform::RegistryRoot::CurrentUser, kInstallRecordKey,
                                      valueName, platform::RegistryStringValue(text, false));
}

bool RegReadString(std::wstring_view valueName, std::wstring& text) {
    const auto value = platform::RegistryGetValue(platform::RegistryRoot::CurrentUser,
                                                  kInstallRecordKey, valueName);
    if (!value) {
        return false;
    }
    // Any string value, with or without its terminating zero; other types
    // are no text.
    const auto stored = platform::RegistryValueText(*value);
    // A value of another type returns false and leaves text unchanged, as a missing value does.
    if (!stored) {
        return false;
    }
    text = *stored;
    return true;
}

}  // namespace Utils
