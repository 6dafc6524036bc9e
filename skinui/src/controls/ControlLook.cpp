/*
 * Helpers shared by controls: state-bit updates that report a change, picture replacement that
 * skips a needless reset, choice of a text colour with fallback to the window defaults, and
 * shrinking a rectangle by its padding.
 */
#include "skinui/ControlLook.h"

#include "skinui/WindowSettings.h"

namespace SkinUI {

bool ControlLook::Set(unsigned bits, bool on) {
    // With state 0b0101, turning on 0b0100 leaves it unchanged, so the result is false and the
    // caller skips the repaint.
    const unsigned next = on ? (state | bits) : (state & ~bits);
    const bool changed = next != state;
    state = next;
    return changed;
}

void ControlLook::Follow(bool hasFocus, bool enabled) {
    Set(UISTATE_FOCUSED, hasFocus);
    Set(UISTATE_DISABLED, !enabled);
}

bool ReplacePicture(TImageDraw& draw, std::wstring_view image) {
    // The same string with a picture already loaded is kept as it is. A new string, or one not
    // loaded yet, is reset and reported as a change.
    if (draw.sDrawString == image && draw.pImageInfo) {
        return false;
    }
    draw.Reset(image);
    return true;
}

std::uint32_t TextColorOf(bool enabled, std::uint32_t own, std::uint32_t ownDisabled,
                          const WindowSettings& window) {
    if (!enabled) {
        // A colour of 0 means none was set for the control, so the window's default for that case
        // is used.
        return ownDisabled != 0 ? ownDisabled : window.disabledFontColor;
    }
    return own != 0 ? own : window.defaultFontColor;
}

platform::ui::Rect PaddedRect(const platform::ui::Rect& item, const platform::ui::Rect& padding) {
    return platform::ui::Rect{item.left + padding.left, item.top + padding.top,
                              item.right - padding.right, item.bottom - padding.bottom};
}

}  // namespace SkinUI
