// The router's keyboard half: keys and characters to the focused control,
// and before translation Tab, system keys and Alt shortcuts.
#include <cwctype>

#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"
#include "skinui/ControlUI.h"
#include "window/FocusNavigation.h"
#include "window/InputRouter.h"

namespace SkinUI {

namespace ui = platform::ui;

// Key-up goes to the control taken from the key-down record, not to the current focus, so a
// control that lost focus between press and release still gets its release. Without focus,
// key-down and character messages are dropped. Each path returns false, so the message is never
// consumed here.
bool InputRouter::RouteKey(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam) {
    // The key code is cut to 16 bits and passed with every event.
    const auto key = static_cast<char16_t>(wParam);
    if (uMsg == ui::kMsgKeyUp) {
        SendEvent(state_.TakeKeyDown(), UIEVENT_KEYUP, wParam, lParam, key);
        return false;
    }
    CControlUI* focus = state_.Focus();
    if (focus == nullptr) {
        return false;
    }
    if (uMsg == ui::kMsgKeyDown) {
        state_.SetKeyDown(focus);
        SendEvent(focus, UIEVENT_KEYDOWN, wParam, lParam, key);
    } else {
        SendEvent(focus, UIEVENT_CHAR, wParam, lParam, key);
    }
    return false;
}

// Returns true, consuming the message, only for a Tab key-down and for an Alt shortcut that found
// a target. Every other message goes on to normal routing.
bool InputRouter::PreRoute(ui::MessageId uMsg, ui::WParam wParam, ui::LParam lParam) {
    switch (uMsg) {
        case ui::kMsgKeyDown:
            if (wParam == ui::kKeyTab) {
                // Shift held moves focus backwards (false); otherwise it moves forwards.
                SetNextTabControl((ui::GetKeyState(ui::kKeyShift) & ui::kKeyStateDown) == 0);
                return true;
            }
            return false;
        case ui::kMsgSysKeyDown:
            // The system key goes to whatever holds focus, and false keeps default processing
            // running.
            SendEvent(state_.Focus(), UIEVENT_SYSKEY, wParam, lParam,
                      static_cast<char16_t>(wParam));
            return false;
        case ui::kMsgSysChar: {
            // The character is uppercased before the search, so 'a' and 'A' look for the same
            // target.
            const auto wanted = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(wParam)));
            CControlUI* target = FindShortcut(root_, wanted);
            if (target == nullptr) {
                return false;
            }
            // Focus moves to the target before it is activated.
            SetFocus(target, false);
            target->Activate();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace SkinUI
