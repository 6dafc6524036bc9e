#include "WindowSteps.h"

#include "platform/ui/Ui.h"
#include "platform/ui/Window.h"
#include "skinui/WindowUIManager.h"
#include "skinui/WndShadow.h"
#include "skinui/access/Accessibility.h"
#include "ui/AccessibleTexts.h"
#include "ui/CMainWnd.h"

void SetUpSkinSource(ModuleInstance instance) {
    SkinUI::CWindowUIManager::SetInstance(instance);
}

void RegisterShadowWindowClass(ModuleInstance instance) {
    // Without layered windows the installer simply has no shadow.
    static_cast<void>(CWndShadow::Initialize(instance));
}

std::unique_ptr<CMainWnd> CreateMainWindow() {
    // Loaded only when a screen reader's bus is there, after the first
    // frame. The language is chosen once the skin is open; until then the
    // skin's own, Chinese.
    SkinUI::Access::PublishWindowsAfterFirstPaint(RegisteredAccessibleTexts());
    auto window = std::make_unique<CMainWnd>();
    if (window->Create(platform::ui::WindowHandle::None, kMainWindowTitle, kMainWindowStyle,
                       kMainWindowExStyle, kUseDefaultPosition, kUseDefaultPosition,
                       kUseDefaultPosition,
                       kUseDefaultPosition) == platform::ui::WindowHandle::None) {
        return window;  // the loop ends at once; destruction stays orderly
    }
    window->CenterWindow();
    return window;
}

void BringRunningWizardToFront() {
    if (!platform::ui::InitializeUi().ok) {
        return;
    }
    static_cast<void>(platform::ui::BringOtherProcessWindowToFront(kMainWindowClassName));
}

void RunMainWindowModal(CMainWnd& window) {
    if (window.GetHWND() != platform::ui::WindowHandle::None) {
        static_cast<void>(window.ShowModal());
    }
}
