#pragma once
// How a button, option or edit looks at a moment: the state bits the
// pointer, the keys and the focus drive, and the pictures for those states.
// The text colour and the padded text rectangle are worked out the same way
// by every control that draws text.
#include <cstdint>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "skinui/ImageDraw.h"

namespace SkinUI {

struct WindowSettings;

// State bits of buttons, options and edits.
inline constexpr unsigned UISTATE_FOCUSED = 0x01;
inline constexpr unsigned UISTATE_SELECTED = 0x02;
inline constexpr unsigned UISTATE_DISABLED = 0x04;
inline constexpr unsigned UISTATE_HOT = 0x08;
inline constexpr unsigned UISTATE_PUSHED = 0x10;
inline constexpr unsigned UISTATE_CAPTURED = 0x40;

struct ControlLook {
    unsigned state = 0;
    TImageDraw normal;
    TImageDraw hot;
    TImageDraw pushed;
    TImageDraw focused;
    TImageDraw disabled;

    bool Has(unsigned bits) const { return (state & bits) != 0; }
    // Sets or clears `bits`; true when the state changed, so the control
    // repaints only then.
    bool Set(unsigned bits, bool on);
    // The focus and disabled bits as the control is now; the pointer's bits
    // stay, so a control disabled under the pointer is hot again once
    // enabled.
    void Follow(bool hasFocus, bool enabled);
};

// Gives `draw` the picture string `image`; false when it already holds
// that string with its picture loaded, so the record and its cut stay and
// nothing needs repainting.
bool ReplacePicture(TImageDraw& draw, std::wstring_view image);

// A control's text colour: its own colour for enabled or disabled text,
// else the window's default of the same kind.
std::uint32_t TextColorOf(bool enabled, std::uint32_t own, std::uint32_t ownDisabled,
                          const WindowSettings& window);

// `item` with `padding` taken off each side.
platform::ui::Rect PaddedRect(const platform::ui::Rect& item, const platform::ui::Rect& padding);

}  // namespace SkinUI
