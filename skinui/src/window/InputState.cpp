/*
 * Keeps plain pointers to controls for the input router and hands them out; the Take methods clear
 * a slot as they return it, so each control is served once. The pointer position is stored twice:
 * as a point for the user-interface thread, and packed into one 64-bit atomic so another thread
 * reads x and y from the same write.
 */
#include "window/InputState.h"

#include <algorithm>
#include <utility>

namespace SkinUI {

namespace ui = platform::ui;

namespace {

std::uint64_t PackPoint(ui::Point p) {
    // x fills the high 32 bits and y the low; going through uint32 keeps a negative y from
    // sign-extending over x, so (-1, 2) packs to 0xFFFFFFFF00000002 and unpacks to (-1, 2).
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) |
           static_cast<std::uint32_t>(p.y);
}

ui::Point UnpackPoint(std::uint64_t v) {
    return ui::Point{static_cast<std::int32_t>(static_cast<std::uint32_t>(v >> 32)),
                     static_cast<std::int32_t>(static_cast<std::uint32_t>(v))};
}

}  // namespace

CControlUI* InputState::TakeHover() {
    return std::exchange(hover_, nullptr);
}

CControlUI* InputState::TakePressed() {
    return std::exchange(pressed_, nullptr);
}

CControlUI* InputState::TakeKeyDown() {
    return std::exchange(keyDown_, nullptr);
}

CControlUI* InputState::TakeFocusAfterPaint() {
    return std::exchange(focusAfterPaint_, nullptr);
}

void InputState::ForgetPointedControls() {
    hover_ = nullptr;
    pressed_ = nullptr;
    keyDown_ = nullptr;
}

void InputState::Forget(const CControlUI* control) {
    for (CControlUI** slot : {&focus_, &hover_, &pressed_, &keyDown_, &focusAfterPaint_}) {
        if (*slot == control) {
            *slot = nullptr;
        }
    }
    std::erase(mouseLeaveNeeded_, control);
}

bool InputState::SetFocusCues(bool show) {
    return std::exchange(focusCues_, show) != show;
}

bool InputState::AddMouseLeaveNeeded(CControlUI* control) {
    if (control == nullptr || std::find(mouseLeaveNeeded_.begin(), mouseLeaveNeeded_.end(),
                                        control) != mouseLeaveNeeded_.end()) {
        return false;
    }
    mouseLeaveNeeded_.push_back(control);
    return true;
}

bool InputState::RemoveMouseLeaveNeeded(CControlUI* control) {
    return std::erase(mouseLeaveNeeded_, control) != 0;
}

void InputState::RememberMousePosition(ui::Point point) {
    mouse_ = point;
    sharedMouse_.store(PackPoint(point));
}

ui::Point InputState::SharedMousePosition() const {
    // Before any position is remembered, this reads (0, 0).
    return UnpackPoint(sharedMouse_.load());
}

}  // namespace SkinUI
