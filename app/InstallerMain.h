#pragma once
// The installer's whole run on the main thread: start-up, the main window's
// modal loop, shutdown. The Installer settings exist already (static
// initialisation).

#include "WindowSteps.h"
#include "platform/ui/Font.h"

// Name of the single-instance mutex (after its fixed prefix).
inline constexpr const wchar_t* kInstallerMutexName = L"Installer_Quibex";

// The fonts the main window's skin declares, warmed from the start.
inline const platform::ui::FontAttributes kSkinFonts[] = {
    {L"微软雅黑", 14}, {L"微软雅黑", 16}, {L"微软雅黑", 16, true}};

inline constexpr int kExitNormal = 0;
inline constexpr int kExitAnotherInstaller = -1;
// No display to show the wizard on (the unattended mode needs none).
inline constexpr int kExitNoDisplay = 1;

// Runs the installer; kExitNormal, kExitAnotherInstaller when another
// installer holds the single-instance mutex or it cannot be created,
// kExitNoDisplay when the window cannot be shown, or the unattended mode's status.
int RunInstaller(ModuleInstance instance);
