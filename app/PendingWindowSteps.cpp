#include "PendingWindowSteps.h"

void SetUpSkinSource(ModuleInstance /*instance*/) {
    // Empty until the skin archive reader exists (SkinUI SetInstance, 7z format).
}

void RegisterShadowWindowClass(ModuleInstance /*instance*/) {
    // Empty until the window shadow exists (CWndShadow class registration).
}

void CreateMainWindow(ModuleInstance /*instance*/) {
    // Empty until the main window exists (CMainWnd construction, Create,
    // CenterWindow).
}

void RunMainWindowModal() {
    // Empty until the main window exists (CMainWnd::ShowModal): the modal
    // loop ends at once.
}

void DestroyMainWindow() {
    // Empty until the main window exists (CMainWnd destruction).
}
