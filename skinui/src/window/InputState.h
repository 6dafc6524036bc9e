#pragma once
// What a window remembers about the user's input between messages: the
// focused, hovered, pressed and key-down controls, the control to focus
// after the next paint, mouse capture and tracking, whether focus cues show,
// the controls that asked for mouse-leave and the last pointer position.
// Holds no control: a control going away is forgotten first.
// User-interface thread only, except SharedMousePosition.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/ui/Geometry.h"

namespace SkinUI {

class CControlUI;

class InputState {
public:
    InputState() = default;
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

    CControlUI* Focus() const { return focus_; }
    void SetFocus(CControlUI* control) { focus_ = control; }
    CControlUI* Hover() const { return hover_; }
    void SetHover(CControlUI* control) { hover_ = control; }
    CControlUI* TakeHover();
    CControlUI* Pressed() const { return pressed_; }
    void SetPressed(CControlUI* control) { pressed_ = control; }
    CControlUI* TakePressed();
    void SetKeyDown(CControlUI* control) { keyDown_ = control; }
    // Key-up goes where the key went down, even when the focus moved.
    CControlUI* TakeKeyDown();
    void SetFocusAfterPaint(CControlUI* control) { focusAfterPaint_ = control; }
    CControlUI* TakeFocusAfterPaint();
    // A new tree: the hover, pressed and key-down controls belong to the old one.
    void ForgetPointedControls();
    // Every reference to a control that is going away.
    void Forget(const CControlUI* control);

    bool IsCaptured() const { return captured_; }
    void SetCaptured(bool captured) { captured_ = captured; }
    bool IsTracking() const { return tracking_; }
    void SetTracking(bool tracking) { tracking_ = tracking; }
    bool AreFocusCuesShown() const { return focusCues_; }
    // False when the cues already were so.
    bool SetFocusCues(bool show);

    // False when the control is null or already listed.
    bool AddMouseLeaveNeeded(CControlUI* control);
    bool RemoveMouseLeaveNeeded(CControlUI* control);
    // A copy: a leave handler may change the list.
    std::vector<CControlUI*> MouseLeaveNeeded() const { return mouseLeaveNeeded_; }
    void ClearMouseLeaveNeeded() { mouseLeaveNeeded_.clear(); }

    void RememberMousePosition(platform::ui::Point point);
    platform::ui::Point MousePosition() const { return mouse_; }
    // The same position for notifications queued on other threads.
    platform::ui::Point SharedMousePosition() const;

    // The hover delay asked of mouse tracking.
    std::uint32_t HoverTime() const { return hoverTime_; }

private:
    CControlUI* focus_ = nullptr;
    CControlUI* hover_ = nullptr;
    CControlUI* pressed_ = nullptr;
    CControlUI* keyDown_ = nullptr;
    CControlUI* focusAfterPaint_ = nullptr;
    bool captured_ = false;
    bool tracking_ = false;
    bool focusCues_ = false;
    std::vector<CControlUI*> mouseLeaveNeeded_;
    platform::ui::Point mouse_;
    std::atomic<std::uint64_t> sharedMouse_{0};
    std::uint32_t hoverTime_ = 400;
};

}  // namespace SkinUI
