/*
 * Turns an X key event into a virtual key code, an extended flag and up to two UTF-16 units. The
 * virtual key comes from the key's unshifted keysym, so Shift with a letter still reports that
 * letter's key, and it falls back to the keysym that the event's modifiers give. The characters
 * come from the shifted keysym or, for control combinations, from the byte the lookup returns. A
 * key that yields characters but no virtual key is reported as kKeyPacket.
 */
#include "X11Keyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/ui/Keys.h"

namespace platform::ui::x11 {

namespace {

struct KeyName {
    KeySym keysym;
    unsigned virtualKey;
    bool extended;
};

// Covers keys outside the ranges handled in VirtualKeyOf. The extended flag is set for the
// navigation block and for right Control and Alt, but not for their keypad twins.
constexpr KeyName kKeys[] = {
    {XK_BackSpace, kKeyBack, false},
    {XK_Tab, kKeyTab, false},
    {XK_ISO_Left_Tab, kKeyTab, false},
    {XK_Return, kKeyReturn, false},
    {XK_KP_Enter, kKeyReturn, true},
    {XK_Escape, kKeyEscape, false},
    {XK_space, kKeySpace, false},
    {XK_Shift_L, kKeyShift, false},
    {XK_Shift_R, kKeyShift, false},
    {XK_Control_L, kKeyControl, false},
    {XK_Control_R, kKeyControl, true},
    {XK_Alt_L, kKeyMenu, false},
    {XK_Alt_R, kKeyMenu, true},
    {XK_Meta_L, kKeyMenu, false},
    {XK_Meta_R, kKeyMenu, true},
    {XK_Pause, kKeyPause, false},
    {XK_Caps_Lock, kKeyCapital, false},
    {XK_Prior, kKeyPrior, true},
    {XK_Next, kKeyNext, true},
    {XK_End, kKeyEnd, true},
    {XK_Home, kKeyHome, true},
    {XK_Left, kKeyLeft, true},
    {XK_Up, kKeyUp, true},
    {XK_Right, kKeyRight, true},
    {XK_Down, kKeyDown, true},
    {XK_Insert, kKeyInsert, true},
    {XK_Delete, kKeyDelete, true},
    {XK_KP_Home, kKeyHome, false},
    {XK_KP_End, kKeyEnd, false},
    {XK_KP_Left, kKeyLeft, false},
    {XK_KP_Right, kKeyRight, false},
    {XK_KP_Up, kKeyUp, false},
    {XK_KP_Down, kKeyDown, false},
    {XK_KP_Delete, kKeyDelete, false},
    {XK_KP_Insert, kKeyInsert, false},
    {XK_semicolon, kKeyOem1, false},
    {XK_equal, kKeyOemPlus, false},
    {XK_comma, kKeyOemComma, false},
    {XK_minus, kKeyOemMinus, false},
    {XK_period, kKeyOemPeriod, false},
};

unsigned VirtualKeyOf(KeySym keysym, bool& extended) {
    extended = false;
    // Letters of either case give the capital's code, so XK_c gives 'C'. Function keys count up
    // from kKeyF1, so XK_F5 gives kKeyF1 + 4.
    if (keysym >= XK_a && keysym <= XK_z) {
        return static_cast<unsigned>('A' + (keysym - XK_a));
    }
    if (keysym >= XK_A && keysym <= XK_Z) {
        return static_cast<unsigned>('A' + (keysym - XK_A));
    }
    if (keysym >= XK_0 && keysym <= XK_9) {
        return static_cast<unsigned>('0' + (keysym - XK_0));
    }
    if (keysym >= XK_F1 && keysym <= XK_F12) {
        return static_cast<unsigned>(kKeyF1 + (keysym - XK_F1));
    }
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        return static_cast<unsigned>(kKeyNumpad0 + (keysym - XK_KP_0));
    }
    for (const auto& k : kKeys) {
        if (k.keysym == keysym) {
            extended = k.extended;
            return k.virtualKey;
        }
    }
    return 0;
}

char32_t UnicodeOf(KeySym keysym) {
    // Printable Latin-1 keysyms have the value of their code point.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
        return static_cast<char32_t>(keysym);
    }
    // Keysyms of the form 0x01000000 plus a code point carry that code point directly.
    if ((keysym & 0xFF000000) == 0x01000000) {
        return static_cast<char32_t>(keysym & 0x00FFFFFF);
    }
    switch (keysym) {
        case XK_Return:
        case XK_KP_Enter:
            return U'\r';
        case XK_BackSpace:
            return U'\b';
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return U'\t';
        case XK_Escape:
            return 0x1B;
        case XK_KP_Space:
            return U' ';
        default:
            break;
    }
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
        return static_cast<char32_t>(U'0' + (keysym - XK_KP_0));
    }
    if (keysym == 0x20AC) {  // XK_EuroSign
        return 0x20AC;
    }
    return 0;
}

}  // namespace

TranslatedKey TranslateKey(XKeyEvent& event) {
    TranslatedKey out;
    // Group 0, level 0 is the key's plain symbol, unaffected by Shift or Caps Lock.
    KeySym base = XkbKeycodeToKeysym(event.display, static_cast<KeyCode>(event.keycode), 0, 0);
    char bytes[8] = {};
    KeySym keysym = NoSymbol;
    int count = XLookupString(&event, bytes, sizeof bytes, &keysym, nullptr);
    out.virtualKey = VirtualKeyOf(base != NoSymbol ? base : keysym, out.extended);
    if (out.virtualKey == 0) {
        out.virtualKey = VirtualKeyOf(keysym, out.extended);
    }
    char32_t cp = 0;
    // Such a byte, 0x01 for Control+A, is kept as the character instead of the letter's keysym.
    if (count == 1 && static_cast<unsigned char>(bytes[0]) < 0x20) {
        cp = static_cast<unsigned char>(bytes[0]);  // Control with a letter
    } else {
        cp = UnicodeOf(keysym);
    }
    if (cp != 0 && cp <= 0x10FFFF) {
        // Code points above the first plane are split into a surrogate pair. For example, U+1F600
        // less 0x10000 is 0xF600, which gives 0xD800 + 0x3D and 0xDC00 + 0x200.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.chars[out.charCount++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out.chars[out.charCount++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out.chars[out.charCount++] = static_cast<char16_t>(cp);
        }
    }
    if (out.virtualKey == 0 && out.charCount > 0) {
        out.virtualKey = kKeyPacket;
    }
    return out;
}

}  // namespace platform::ui::x11
