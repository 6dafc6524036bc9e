#pragma once
// The start-up steps that belong to the skinned window framework and the
// main window. Start-up calls each where its turn comes; those whose code is
// not in the installer yet do nothing, and say which code fills them.

#include "platform/Modules.h"
#include "platform/ui/Styles.h"

// Main window creation: no parent, title "Quibex", visible overlapped
// window with caption, system menu, sizing frame and the minimise and
// maximise boxes, default position and size.
inline constexpr const wchar_t* kMainWindowTitle = L"Quibex";
inline constexpr std::uint32_t kMainWindowStyle =
    platform::ui::kStyleOverlappedWindow | platform::ui::kStyleVisible;
inline constexpr std::uint32_t kMainWindowExStyle = 0;
inline constexpr int kUseDefaultPosition = platform::ui::kUseDefault;
static_assert(kMainWindowStyle == 0x10CF0000, "the main window's style bits");

// The module the framework loads its skin from.
using ModuleInstance = platform::Module;

// Hands the module to the window framework and selects the 7z format of the
// skin archive in the resources ("ZIPRES", 147). Filled by the skin
// archive reader: SkinUI's SetInstance and its archive format switch.
void SetUpSkinSource(ModuleInstance instance);

// Registers the window class of the drop shadow. Filled by the window
// shadow: CWndShadow's class registration.
void RegisterShadowWindowClass(ModuleInstance instance);

// Constructs the CMainWnd object, creates its window with the parameters
// above and centres it. Filled by the main window.
void CreateMainWindow(ModuleInstance instance);

// Runs the main window's modal loop (ShowModal) until the window closes;
// its result is not used. Filled by the main window; until then it ends at once.
void RunMainWindowModal();

// Destroys the CMainWnd object (which waits for its connectivity check and
// deletes the orchestrator). Filled by the main window.
void DestroyMainWindow();
