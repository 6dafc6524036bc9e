/*
 * Reports whether the console session's user is an administrator and whether this process itself
 * runs elevated.
 */
#include "install/AdminRights.h"

#include <string>

#include "utils/Account.h"

AdminRights QueryAdminRights() {
    AdminRights rights;
    std::wstring user;
    rights.consoleUserIsAdmin = Utils::GetConsoleUserName(user) && Utils::IsAdminAccount(user);
    rights.processIsAdmin = Utils::IsRunAsAdmin();
    return rights;
}
