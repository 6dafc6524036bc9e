#pragma once
// The record of one input or window event as a control's event handler gets
// it, and the event kinds. Controls compare ranges of kinds (every key event
// lies between UIEVENT__KEYBEGIN and UIEVENT__KEYEND), so the values are
// fixed.
#include <cstdint>

#include "platform/ui/Geometry.h"
#include "platform/ui/Messages.h"

namespace SkinUI {

class CControlUI;

enum EVENTTYPE_UI : int {
    UIEVENT__FIRST = 1,
    UIEVENT__KEYBEGIN = 2,
    UIEVENT_KEYDOWN = 3,
    UIEVENT_KEYUP = 4,
    UIEVENT_CHAR = 5,
    UIEVENT_SYSKEY = 6,
    UIEVENT__KEYEND = 7,
    UIEVENT__MOUSEBEGIN = 8,
    UIEVENT_MOUSEMOVE = 9,
    UIEVENT_MOUSELEAVE = 10,
    UIEVENT_MOUSEENTER = 11,
    UIEVENT_MOUSEHOVER = 12,
    UIEVENT_BUTTONDOWN = 13,
    UIEVENT_BUTTONUP = 14,
    UIEVENT_RBUTTONDOWN = 15,
    UIEVENT_DBLCLICK = 16,
    UIEVENT_CONTEXTMENU = 17,
    UIEVENT_SCROLLWHEEL = 18,
    UIEVENT__MOUSEEND = 19,
    UIEVENT_KILLFOCUS = 20,
    UIEVENT_SETFOCUS = 21,
    UIEVENT_WINDOWSIZE = 22,
    UIEVENT_SETCURSOR = 23,
    UIEVENT_TIMER = 24,
    UIEVENT_NOTIFY = 25,
    UIEVENT_COMMAND = 26,
    UIEVENT__LAST = 27,
};

// Bits of TEventMsg::wKeyState.
inline constexpr std::uint16_t UIKEYSTATE_LBUTTON = 0x01;
inline constexpr std::uint16_t UIKEYSTATE_RBUTTON = 0x02;
inline constexpr std::uint16_t UIKEYSTATE_SHIFT = 0x04;
inline constexpr std::uint16_t UIKEYSTATE_CONTROL = 0x08;
inline constexpr std::uint16_t UIKEYSTATE_ALT = 0x20;

struct TEventMsg {
    int Type = 0;
    CControlUI* pSender = nullptr;
    std::uint32_t dwTimestamp = 0;
    platform::ui::Point ptMouse;  // client coordinates of the last mouse message
    char16_t chKey = 0;           // the character, or the virtual-key code of key events
    std::uint16_t wKeyState = 0;
    platform::ui::WParam wParam = 0;
    platform::ui::LParam lParam = 0;
};

}  // namespace SkinUI
