#pragma once
// The steps before an installation is handed to the orchestrator, shared by
// the main window (its default folder and its install button) and the
// unattended mode: the rights of the console user and of this process
// (AdminRights.h), the default folder and which earlier installation to
// remove (InstallFolder.h), and the refusals with their texts
// (InstallRefusals.h). Main thread.

#include "install/AdminRights.h"
#include "install/InstallFolder.h"
#include "install/InstallRefusals.h"
