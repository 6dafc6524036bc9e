// Accounts of the machine: the Administrators test of the process token, the
// privilege of a local account and the user at the console. QUIBEX_ADMIN (1
// or 0) sets the answer for the installer's own user, so tests can play an
// administrator or a standard user whatever account runs them.
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Machine.h"
#include "TextCodec.h"
#include "platform/Errors.h"
#include "platform/SystemInfo.h"

namespace platform {

namespace {

// Privilege levels as GetAccountPrivilege returns them, in rising order: guest, user,
// administrator.
constexpr uint32_t kPrivilegeGuest = 0;
constexpr uint32_t kPrivilegeUser = 1;
constexpr uint32_t kPrivilegeAdministrator = 2;
// A group that does not exist on this host is simply skipped by AdministratorGroupIds.
const char* const kAdministratorGroups[] = {"sudo", "wheel", "admin"};

// Unset or empty gives nullopt, so the real checks run; "0" or "false" gives false; any other
// text, "1" among them, gives true.
std::optional<bool> SimulatedAdministrator() {
    const char* value = detail::HostVariable("QUIBEX_ADMIN");
    if (value == nullptr || value[0] == '\0') {
        return std::nullopt;
    }
    return std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0;
}

// The names are resolved again on every call. A lookup that fails, including one whose 16 KiB
// buffer is too small, drops that group instead of failing.
std::vector<gid_t> AdministratorGroupIds() {
    std::vector<gid_t> ids;
    for (const char* name : kAdministratorGroups) {
        std::vector<char> buffer(16384);
        group entry{};
        group* found = nullptr;
        if (getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
            ids.push_back(found->gr_gid);
        }
    }
    return ids;
}

// True when any id of `groups` equals any administrator group id; an empty list, or a host with
// none of the groups, gives false.
bool InAdministratorGroup(const std::vector<gid_t>& groups) {
    for (gid_t admin : AdministratorGroupIds()) {
        for (gid_t gid : groups) {
            if (gid == admin) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool IsAdministratorToken() {
    if (auto simulated = SimulatedAdministrator()) {
        return *simulated;
    }
    if (geteuid() == 0) {
        return true;
    }
    // getgroups(0, nullptr) returns the number of supplementary groups; the extra slot leaves room
    // for a group added between the two calls. If the second call fails (-1), the list is emptied
    // and only the effective group id is checked.
    std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)) + 1);
    const int count = getgroups(static_cast<int>(groups.size()), groups.data());
    groups.resize(count > 0 ? static_cast<size_t>(count) : 0);
    groups.push_back(getegid());
    return InAdministratorGroup(groups);
}

std::optional<uint32_t> GetAccountPrivilege(const std::wstring& accountName) {
    const std::string name = detail::WideToUtf8Lossy(accountName);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (name.empty() ||
        getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr) {
        SetLastError(2221);  // NERR_UserNotFound
        return std::nullopt;
    }
    // The QUIBEX_ADMIN simulation applies only to the installer's own user name; other accounts
    // always get the host's real answer.
    if (name == detail::MachineUserName()) {
        if (auto simulated = SimulatedAdministrator()) {
            return *simulated ? kPrivilegeAdministrator : kPrivilegeUser;
        }
    }
    if (found->pw_uid == 0) {
        return kPrivilegeAdministrator;
    }
    if (name == "nobody" || name == "guest") {
        return kPrivilegeGuest;
    }
    // With more than 64 groups, getgrouplist returns -1 and sets `count` to the number needed, so
    // the vector is resized and the call repeated.
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (getgrouplist(name.c_str(), found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        getgrouplist(name.c_str(), found->pw_gid, groups.data(), &count);
    }
    groups.resize(static_cast<size_t>(count));
    return InAdministratorGroup(groups) ? kPrivilegeAdministrator : kPrivilegeUser;
}

std::optional<std::wstring> GetConsoleUserName() {
    // QUIBEX_CONSOLE_USER names someone else at the console; empty: nobody.
    if (const char* console = detail::HostVariable("QUIBEX_CONSOLE_USER")) {
        if (console[0] == '\0') {
            SetLastError(kErrorNotSupported);
            return std::nullopt;
        }
        return detail::Utf8ToWideLossy(console);
    }
    // Without QUIBEX_CONSOLE_USER, the installer's own user is taken to be at the console.
    return detail::Utf8ToWideLossy(detail::MachineUserName());
}

}  // namespace platform
