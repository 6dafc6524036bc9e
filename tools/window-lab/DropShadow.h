#pragma once
// A soft shadow around a borderless window: a layered, click-through popup
// owned by the window, redrawn from the window's region whenever the window
// moves or changes size.

#include "platform/ui/Window.h"

namespace quibex::windowlab {

class DropShadow {
public:
    static bool RegisterClass();
    // Creates the shadow window for `target`; call Follow on its moves and sizes.
    void Attach(platform::ui::WindowHandle target);
    void Follow();
    platform::ui::WindowHandle window() const { return shadow_; }

private:
    platform::ui::WindowHandle target_ = platform::ui::WindowHandle::None;
    platform::ui::WindowHandle shadow_ = platform::ui::WindowHandle::None;
    platform::ui::Size lastSize_;
};

}  // namespace quibex::windowlab
