// The window wrapper's modal loop, centring and icon.
#include <algorithm>

#include "platform/ui/Icon.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"
#include "skinui/WindowUIManager.h"
#include "skinui/WindowWnd.h"

namespace SkinUI {

namespace ui = platform::ui;

namespace {

// Restores the owner only if it still exists. ShowModal calls this when its close message arrives
// and again after the loop, so the owner comes back even when the loop ends on a quit, on a
// GetMessage error or on a destroy with no close message.
void EnableAndFocus(WindowHandle owner) {
    if (owner != WindowHandle::None && ui::IsWindow(owner)) {
        ui::EnableWindow(owner, true);
        ui::SetFocus(owner);
    }
}

}  // namespace

// Returns 0 when there is no window. Otherwise it shows the window, disables the owner and pumps
// messages until the window is destroyed. The result is the wParam of the last close message
// addressed to this window, or 0 if none came.
unsigned CWindowWnd::ShowModal() {
    if (!ui::IsWindow(m_hWnd)) {
        return 0;
    }
    const WindowHandle owner = ui::GetOwnerWindow(m_hWnd);
    ui::ShowWindow(m_hWnd, ui::kShowNormal);
    if (owner != WindowHandle::None) {
        ui::EnableWindow(owner, false);
    }
    unsigned result = 0;
    bool quit = false;
    WParam quitCode = 0;
    ui::Message msg;
    while (ui::IsWindow(m_hWnd)) {
        const int got = ui::GetMessage(msg);
        // Zero means the quit message was taken. Its code is kept and posted again after cleanup,
        // so the enclosing loop ends as well.
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got < 0) {
            break;
        }
        if (msg.message == ui::kMsgClose && msg.window == m_hWnd) {
            result = static_cast<unsigned>(msg.wParam);
            // The owner must be usable again before the window goes, so
            // activation returns to it.
            EnableAndFocus(owner);
        }
        // Messages that the manager claims in PreTranslateMessage are neither translated nor
        // dispatched.
        if (!CWindowUIManager::PreTranslateMessage(msg)) {
            ui::TranslateMessage(msg);
            ui::DispatchMessage(msg);
        }
    }
    EnableAndFocus(owner);
    if (quit) {
        ui::PostQuitMessage(static_cast<int>(quitCode));
    }
    return result;
}

// Centres on the owner's rectangle when the owner exists and is not minimised, and otherwise on
// the work area of the window's own monitor. The right and bottom checks run after the left and
// top ones, so a window wider than the work area ends flush right: with a work area from 0 to 1000
// and a width of 1200, x becomes -200.
void CWindowWnd::CenterWindow() {
    if (!ui::IsWindow(m_hWnd)) {
        return;
    }
    const ui::Rect window = ui::GetWindowRect(m_hWnd);
    const WindowHandle owner = ui::GetOwnerWindow(m_hWnd);
    const bool useOwner =
        owner != WindowHandle::None && ui::IsWindow(owner) && !ui::IsIconic(owner);
    const ui::Rect work = ui::GetMonitorInfoForWindow(useOwner ? owner : m_hWnd).workArea;
    const ui::Rect center = useOwner ? ui::GetWindowRect(owner) : work;
    const int width = window.width();
    const int height = window.height();
    int x = (center.left + center.right) / 2 - width / 2;
    int y = (center.top + center.bottom) / 2 - height / 2;
    x = std::max(x, work.left);
    y = std::max(y, work.top);
    if (x + width > work.right) {
        x = work.right - width;
    }
    if (y + height > work.bottom) {
        y = work.bottom - height;
    }
    ui::SetWindowPos(m_hWnd, WindowHandle::None, x, y, 0, 0,
                     ui::kPosNoSize | ui::kPosNoZOrder | ui::kPosNoActivate);
}

void CWindowWnd::SetIcon(unsigned resourceId) {
    // Both system sizes, 16 and 32 pixels, from the "ICON" resource.
    ui::SetWindowIconFromResource(m_hWnd, resourceId);
}

}  // namespace SkinUI
