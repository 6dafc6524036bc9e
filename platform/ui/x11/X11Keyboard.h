#pragma once
// Key symbols of X11 as virtual-key codes and UTF-16 characters.

#include <X11/Xlib.h>

#include <cstdint>

namespace platform::ui::x11 {

struct TranslatedKey {
    unsigned virtualKey = 0;
    bool extended = false;
    char16_t chars[4] = {};
    std::uint8_t charCount = 0;
};

TranslatedKey TranslateKey(XKeyEvent& event);

}  // namespace platform::ui::x11
