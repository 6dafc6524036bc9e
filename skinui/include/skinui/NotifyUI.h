#pragma once
// The notification record the framework hands to receivers ("click",
// "selectchanged", "windowinit", ...) and the receiver interface.
#include <cstdint>
#include <string>

#include "platform/ui/Geometry.h"

namespace SkinUI {

class CControlUI;

struct TNotifyMsg {
    std::wstring sType;
    std::wstring sVirtualWnd;
    CControlUI* pSender = nullptr;
    std::uint32_t dwTimestamp = 0;
    platform::ui::Point ptMouse;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// Receives the framework's notifications, on the user-interface thread.
class INotifyUI {
public:
    virtual void OnNotify(TNotifyMsg& msg) = 0;
    virtual ~INotifyUI() = default;
};

}  // namespace SkinUI
