/*
 * Answers account questions through the platform layer: whether this process runs with an
 * administrator token, whether a named account has the administrator privilege, who the console
 * user is, and a fresh GUID as text.
 */
#include "utils/Account.h"

#include "platform/SystemInfo.h"
#include "utils/WideFormat.h"

namespace Utils {

namespace {
constexpr uint32_t kPrivilegeAdministrator = 2;  // USER_PRIV_ADMIN
}

bool IsRunAsAdmin() {
    return platform::IsAdministratorToken();
}

bool IsAdminAccount(std::wstring_view accountName) {
    const auto privilege = platform::GetAccountPrivilege(std::wstring(accountName));
    // An account whose privilege cannot be looked up counts as no administrator.
    return privilege && *privilege == kPrivilegeAdministrator;
}

bool GetConsoleUserName(std::wstring& name) {
    const auto user = platform::GetConsoleUserName();
    if (!user) {
        return false;
    }
    name = *user;
    return true;
}

// The GUID's fields as 32 hexadecimal digits with no braces or hyphens; empty when no GUID could
// be made or the formatting fails.
std::wstring NewGuidString() {
    platform::Guid guid;
    if (!platform::NewGuid(&guid)) {
        return {};
    }
    const auto& d = guid.data4;
    return FormatWide(
               L"%08X%04X%04x%02X%02X%02X%02X%02X%02X%02X%02X",
               {guid.data1, guid.data2, guid.data3, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]})
        .value_or(std::wstring());
}

}  // namespace Utils
