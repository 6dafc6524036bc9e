#pragma once
// The administrator rights an installation depends on: of the account at the
// console and of this process. Main thread.

struct AdminRights {
    bool consoleUserIsAdmin = false;  // the account at the console has administrator privilege
    bool processIsAdmin = false;      // this process's token is in the Administrators group
};

AdminRights QueryAdminRights();
