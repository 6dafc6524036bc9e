#pragma once
// Routes a window's input to its controls: the pointer (hover and leave with
// their tracking, buttons with capture, double click, the context menu, the
// wheel, the cursor), keys and characters to the focused control, Tab and
// Alt shortcuts before translation, focus moves with their notifications,
// and the tooltip. Owns the input state. Works on the tree, the native
// window and the settings it is given and tells the rest of the window
// through its sink, so it runs without a manager. Owned by the manager;
// user-interface thread only, except the state's shared pointer position.
#include <cstdint>

#include "platform/ui/Geometry.h"
#include "platform/ui/Messages.h"
#include "window/InputState.h"

namespace SkinUI {

class CControlUI;
class CWindowUIManager;
class InputSink;
struct WindowSettings;

class InputRouter {
public:
    // Controls whose manager is `owner` take the input; a control of another
    // manager under the pointer is left alone. `settings` says whether the
    // window ever activates; sink and settings outlive the router.
    InputRouter(InputSink& sink, const CWindowUIManager* owner, const WindowSettings& settings);
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    void AttachWindow(platform::ui::WindowHandle window) { window_ = window; }
    // A new tree takes the input: the old focus gets kill-focus and
    // "killfocus"; the hover, pressed, key and mouse-leave controls belonged
    // to the old tree.
    void AttachTree(CControlUI* root);
    // Every reference to a control that is going away.
    void Forget(const CControlUI* control) { state_.Forget(control); }
    InputState& State() { return state_; }
    const InputState& State() const { return state_; }

    // Remembers the pointer of a mouse message before any filter sees it.
    void NoteMouseMessage(platform::ui::MessageId uMsg, platform::ui::LParam lParam);
    // Routes one message of the pointer, the keys or closing; true when it
    // was claimed, with `result` its answer.
    bool Route(platform::ui::MessageId uMsg, platform::ui::WParam wParam,
               platform::ui::LParam lParam, platform::ui::MessageResult& result);
    // Before translation: Tab and Shift+Tab, system keys, Alt shortcuts;
    // true when the message was consumed.
    bool PreRoute(platform::ui::MessageId uMsg, platform::ui::WParam wParam,
                  platform::ui::LParam lParam);
    // Runs a control's event handler with the current pointer, key state and time.
    void SendEvent(CControlUI* control, int type, platform::ui::WParam wParam = 0,
                   platform::ui::LParam lParam = 0, char16_t key = 0);

    // The old control gets kill-focus and "killfocus", the new one (visible,
    // enabled, of the owner) set-focus and "setfocus".
    void SetFocus(CControlUI* control, bool focusWindow);
    bool SetNextTabControl(bool forward);
    void ShowFocusCues(bool show);
    // Drops the focus now and gives it to `control` after the next paint.
    void FocusAfterPaint(CControlUI* control);
    void RestoreFocusAfterPaint();
    void ReleaseCapture();

private:
    bool RouteMouseMove(platform::ui::LParam lParam);
    // Leave events to the controls that asked and to the old hover control,
    // enter to the new one.
    void MoveHover(platform::ui::Point point);
    bool RouteMouseHover(platform::ui::WParam wParam, platform::ui::LParam lParam);
    bool RouteMouseLeave();
    bool RouteButton(platform::ui::MessageId uMsg, platform::ui::WParam wParam,
                     platform::ui::LParam lParam);
    void PressLeft(platform::ui::Point point, platform::ui::WParam wParam,
                   platform::ui::LParam lParam);
    void PressTwice(platform::ui::Point point, platform::ui::WParam wParam,
                    platform::ui::LParam lParam);
    void PressRight(platform::ui::Point point, platform::ui::WParam wParam,
                    platform::ui::LParam lParam);
    // The pressed control, when there is one, is let go (capture released)
    // and gets the event `type`.
    void ReleasePressed(int type, platform::ui::WParam wParam, platform::ui::LParam lParam);
    bool RouteMouseWheel(platform::ui::WParam wParam, platform::ui::LParam lParam);
    bool RouteSetCursor(platform::ui::LParam lParam, platform::ui::MessageResult& result);
    bool RouteKey(platform::ui::MessageId uMsg, platform::ui::WParam wParam,
                  platform::ui::LParam lParam);
    void RouteClose();
    // The native focus passes to the owner (or the parent) of a closing window.
    void HandFocusOn();
    CControlUI* ControlAt(platform::ui::Point point) const;
    // The control under a client point when it belongs to the owner.
    CControlUI* OwnControlAt(platform::ui::Point point) const;
    // A click first gives the window the focus, unless it never activates;
    // then the owner's control under the point, or null.
    CControlUI* FocusWindowAndFindControl(platform::ui::Point point);
    void CaptureMouse();
    void InvalidateFocusRing();
    std::uint16_t KeyState() const;

    InputSink& sink_;
    const CWindowUIManager* owner_;
    const WindowSettings& settings_;
    platform::ui::WindowHandle window_ = platform::ui::WindowHandle::None;
    CControlUI* root_ = nullptr;
    InputState state_;
};

}  // namespace SkinUI
