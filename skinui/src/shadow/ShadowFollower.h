#pragma once
// The process-wide half of the shadow: whether layered windows exist, the
// window class "SkinShadowWnd", and the table of real windows whose
// procedure the shadow has replaced, each with the procedure it replaced.
// User-interface thread only.

#include "platform/ui/Window.h"
#include "skinui/WndShadow.h"

class CWndShadowFollower {
public:
    static constexpr const wchar_t* kClassName = L"SkinShadowWnd";

    static bool Initialize(std::uintptr_t instance);
    static bool IsAvailable();

    // Whether `parent` already has a shadow following it.
    static bool IsFollowed(platform::ui::WindowHandle parent);
    // Puts the follower's procedure in front of the real window's own.
    static void Follow(platform::ui::WindowHandle parent, CWndShadow* shadow);
    // The shadow stops following: the real window's procedure is put back
    // when nobody subclassed it since; otherwise the follower only forwards.
    static void Forget(platform::ui::WindowHandle parent, const CWndShadow* shadow);

private:
    static platform::ui::MessageResult FollowerProc(platform::ui::WindowHandle window,
                                                    platform::ui::MessageId message,
                                                    platform::ui::WParam wParam,
                                                    platform::ui::LParam lParam);
};
