#pragma once
// Something that publishes the skinned windows beyond the window system (the
// accessibility tree): told when a manager's window opens and closes, when a
// control is deleted, of the window's messages and after each paint, which
// follows every visible change. At most one, set before the first window
// opens and kept for the life of the process; the manager never owns it.
// User-interface thread only.

#include <cstdint>

namespace SkinUI {

class CControlUI;
class CWindowUIManager;

class IWindowObserver {
public:
    virtual ~IWindowObserver() = default;
    virtual void WindowOpened(CWindowUIManager& manager) = 0;
    // The manager is going; its controls are still alive.
    virtual void WindowClosing(CWindowUIManager& manager) = 0;
    // Inside the control's destructor: only its address may be used.
    virtual void ControlDeleted(CWindowUIManager& manager, const CControlUI& control) = 0;
    virtual void WindowMessage(CWindowUIManager& manager, unsigned message,
                               std::uintptr_t wParam) = 0;
    virtual void Painted(CWindowUIManager& manager) = 0;
};

void SetWindowObserver(IWindowObserver* observer);
IWindowObserver* GetWindowObserver();

}  // namespace SkinUI
