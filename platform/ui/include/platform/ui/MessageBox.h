#pragma once
// The system message box: a small modal window with a text, a caption, an
// optional error icon and an OK button, for failures that happen before any
// skinned window can show them. Its owner is disabled while it is shown.
// Under the headless backend nobody could answer it: the box is written to
// standard error and to the debugger output and answered with OK at once.
// User-interface thread only.

#include <string_view>

#include "platform/ui/Messages.h"

namespace platform::ui {

// Type flags (combine one button set with one icon).
inline constexpr unsigned kMessageBoxOk = 0x00000000;
inline constexpr unsigned kMessageBoxIconError = 0x00000010;

// Answers.
inline constexpr int kIdOk = 1;

// Returns kIdOk once the box is answered (OK, Return, Escape, Space or
// closing it), or 0 when no box could be shown.
int MessageBox(WindowHandle owner, std::wstring_view text, std::wstring_view caption,
               unsigned type);

// The class of the box's window, for tests that look for it.
inline constexpr std::wstring_view kMessageBoxClassName = L"QuibexMessageBox";

}  // namespace platform::ui
