#pragma once
// Virtual-key codes and the bits of a key message's lParam.

#include <cstdint>

namespace platform::ui {

inline constexpr unsigned kKeyLButton = 0x01;
inline constexpr unsigned kKeyRButton = 0x02;
inline constexpr unsigned kKeyMButton = 0x04;
inline constexpr unsigned kKeyBack = 0x08;
inline constexpr unsigned kKeyTab = 0x09;
inline constexpr unsigned kKeyReturn = 0x0D;
inline constexpr unsigned kKeyShift = 0x10;
inline constexpr unsigned kKeyControl = 0x11;
inline constexpr unsigned kKeyMenu = 0x12;  // Alt
inline constexpr unsigned kKeyPause = 0x13;
inline constexpr unsigned kKeyCapital = 0x14;
inline constexpr unsigned kKeyEscape = 0x1B;
inline constexpr unsigned kKeySpace = 0x20;
inline constexpr unsigned kKeyPrior = 0x21;
inline constexpr unsigned kKeyNext = 0x22;
inline constexpr unsigned kKeyEnd = 0x23;
inline constexpr unsigned kKeyHome = 0x24;
inline constexpr unsigned kKeyLeft = 0x25;
inline constexpr unsigned kKeyUp = 0x26;
inline constexpr unsigned kKeyRight = 0x27;
inline constexpr unsigned kKeyDown = 0x28;
inline constexpr unsigned kKeyInsert = 0x2D;
inline constexpr unsigned kKeyDelete = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
inline constexpr unsigned kKeyNumpad0 = 0x60;
inline constexpr unsigned kKeyF1 = 0x70;
inline constexpr unsigned kKeyF4 = 0x73;
inline constexpr unsigned kKeyF10 = 0x79;
inline constexpr unsigned kKeyF12 = 0x7B;
inline constexpr unsigned kKeyLShift = 0xA0;
inline constexpr unsigned kKeyRShift = 0xA1;
inline constexpr unsigned kKeyLControl = 0xA2;
inline constexpr unsigned kKeyRControl = 0xA3;
inline constexpr unsigned kKeyLMenu = 0xA4;
inline constexpr unsigned kKeyRMenu = 0xA5;
inline constexpr unsigned kKeyOem1 = 0xBA;
inline constexpr unsigned kKeyOemPlus = 0xBB;
inline constexpr unsigned kKeyOemComma = 0xBC;
inline constexpr unsigned kKeyOemMinus = 0xBD;
inline constexpr unsigned kKeyOemPeriod = 0xBE;
// A key press that only carries characters (typed or pasted text).
inline constexpr unsigned kKeyPacket = 0xE7;

// lParam of key messages: bits 0-15 repeat count, 16-23 scan code, 24 extended
// key, 29 Alt held, 30 key was down before, 31 key is being released.
inline constexpr std::uint32_t kKeyFlagExtended = 1u << 24;
inline constexpr std::uint32_t kKeyFlagAltDown = 1u << 29;
inline constexpr std::uint32_t kKeyFlagWasDown = 1u << 30;
inline constexpr std::uint32_t kKeyFlagReleased = 1u << 31;

// GetKeyState: the high bit is set while the key is down.
inline constexpr std::int16_t kKeyStateDown = static_cast<std::int16_t>(0x8000);

}  // namespace platform::ui
