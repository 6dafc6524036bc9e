#pragma once
// The start-up steps that belong to the skinned window framework and the
// main window, in the order start-up calls them.

#include <memory>

#include "platform/Modules.h"
#include "platform/ui/Styles.h"

class CMainWnd;

// Main window creation: no parent, title "Quibex 安装程序", visible overlapped
// window with caption, system menu, sizing frame and the minimise and
// maximise boxes, default position and size.
inline constexpr const wchar_t* kMainWindowTitle = L"Quibex 安装程序";
inline constexpr const wchar_t* kMainWindowClassName = L"MainWnd";
inline constexpr std::uint32_t kMainWindowStyle =
    platform::ui::kStyleOverlappedWindow | platform::ui::kStyleVisible;
inline constexpr std::uint32_t kMainWindowExStyle = 0;
inline constexpr int kUseDefaultPosition = platform::ui::kUseDefault;
static_assert(kMainWindowStyle == 0x10CF0000, "the main window's style bits");

// The module the framework loads its skin from.
using ModuleInstance = platform::Module;

// Hands the module to the window framework; the skin archive in its
// resources ("ZIPRES", 147) is a 7z archive, the one format the framework reads.
void SetUpSkinSource(ModuleInstance instance);

// Registers the window class of the drop shadow.
void RegisterShadowWindowClass(ModuleInstance instance);

// Constructs the main window, creates its native window with the parameters
// above and centres it; null when the window cannot be made.
std::unique_ptr<CMainWnd> CreateMainWindow();

// A second start: the running installer's wizard is restored when minimised
// and activated; nothing when no display can be opened or no wizard shows.
void BringRunningWizardToFront();

// Runs the main window's modal loop until the window closes; its result is not used.
void RunMainWindowModal(CMainWnd& window);
