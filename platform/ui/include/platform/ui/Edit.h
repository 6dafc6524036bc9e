#pragma once
// The native single-line edit: window class kEditClassName. Caret, selection,
// keyboard editing, clipboard, password and alignment styles. It tells its
// parent about changes with kMsgCommand (high word of wParam: the code, low
// word: the control id, lParam: the edit window).

#include "platform/ui/Messages.h"

namespace platform::ui {

inline constexpr const wchar_t* kEditClassName = L"Edit";

// Edit styles (low bits of the window style).
inline constexpr std::uint32_t kEditLeft = 0x0000;
inline constexpr std::uint32_t kEditCenter = 0x0001;
inline constexpr std::uint32_t kEditRight = 0x0002;
inline constexpr std::uint32_t kEditPassword = 0x0020;
inline constexpr std::uint32_t kEditAutoHScroll = 0x0080;
inline constexpr std::uint32_t kEditNoHideSelection = 0x0100;
inline constexpr std::uint32_t kEditReadOnly = 0x0800;
inline constexpr std::uint32_t kEditNumber = 0x2000;

// Edit messages.
inline constexpr MessageId kEditGetSelection = 0x00B0;  // returns MAKELONG(start, end)
inline constexpr MessageId kEditSetSelection = 0x00B1;  // wParam start, lParam end; (0, -1) all
inline constexpr MessageId kEditGetModify = 0x00B8;
inline constexpr MessageId kEditSetModify = 0x00B9;
inline constexpr MessageId kEditReplaceSelection = 0x00C2;  // lParam: const wchar_t*, zero-ended
inline constexpr MessageId kEditLimitText = 0x00C5;         // wParam: characters, 0 = default
inline constexpr MessageId kEditSetPasswordChar = 0x00CC;   // wParam: the character, 0 = none
inline constexpr MessageId kEditSetReadOnly = 0x00CF;
inline constexpr MessageId kEditGetPasswordChar = 0x00D2;
inline constexpr MessageId kEditSetMargins = 0x00D3;  // wParam 1 left | 2 right; lParam MAKELONG
inline constexpr MessageId kEditGetLimitText = 0x00D5;

inline constexpr WParam kEditMarginLeft = 0x0001;
inline constexpr WParam kEditMarginRight = 0x0002;

// Notification codes.
inline constexpr unsigned kEditNotifySetFocus = 0x0100;
inline constexpr unsigned kEditNotifyKillFocus = 0x0200;
inline constexpr unsigned kEditNotifyChange = 0x0300;
inline constexpr unsigned kEditNotifyUpdate = 0x0400;
inline constexpr unsigned kEditNotifyMaxText = 0x0501;
// Return was pressed (the edit itself does nothing else with it).
inline constexpr unsigned kEditNotifyReturn = 0x0F00;

inline constexpr int kEditDefaultLimit = 0x7FFE;

}  // namespace platform::ui
