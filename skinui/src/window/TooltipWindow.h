#pragma once
// The tracking tooltip of a window's controls: a small popup that never
// takes activation, showing a control's tooltip text, wrapped at the
// control's tooltip width, just below the pointer. Owned by the manager,
// used on the user-interface thread.
#include <string>
#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Messages.h"

namespace SkinUI {

class TooltipWindow {
public:
    TooltipWindow() = default;
    ~TooltipWindow();
    TooltipWindow(const TooltipWindow&) = delete;
    TooltipWindow& operator=(const TooltipWindow&) = delete;

    // Shows `text` below the screen point, over the owner.
    void Show(platform::ui::WindowHandle owner, platform::ui::Point screen, std::wstring_view text,
              int maxWidth, const platform::ui::Font& font);
    void Hide();
    bool IsShown() const;
    platform::ui::WindowHandle GetHWND() const { return window_; }
    const std::wstring& GetText() const { return text_; }

private:
    static platform::ui::MessageResult Procedure(platform::ui::WindowHandle window,
                                                 platform::ui::MessageId message,
                                                 platform::ui::WParam wParam,
                                                 platform::ui::LParam lParam);
    void Paint();

    platform::ui::WindowHandle window_ = platform::ui::WindowHandle::None;
    std::wstring text_;
    platform::ui::Font font_;
};

}  // namespace SkinUI
