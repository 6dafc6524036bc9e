#pragma once
// Control of the headless backend for tests and tools: injected input (at
// client coordinates of a window), the window manager's close request, and
// pictures of windows or of the whole screen. Every function returns false
// when the headless backend is not the active one. Inject from the thread
// that owns the windows; the input arrives through that thread's queue
// (DispatchPendingMessages delivers it).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Surface.h"

namespace platform::ui::headless {

enum class Button { Left, Right, Middle };

// Time 0 means now; tests pass explicit times to control double clicks.
bool MoveMouse(WindowHandle window, Point client, std::uint32_t time = 0);
bool PressButton(WindowHandle window, Point client, Button button = Button::Left,
                 std::uint32_t time = 0);
bool ReleaseButton(WindowHandle window, Point client, Button button = Button::Left,
                   std::uint32_t time = 0);
bool Click(WindowHandle window, Point client, Button button = Button::Left);
bool TurnWheel(WindowHandle window, Point client, int delta);
// Moves the pointer off every window.
bool MouseLeavesScreen();
// Key presses by virtual-key code; modifier keys (shift, control, menu)
// stay down until released. `chars` are the characters the press produces.
bool PressKey(unsigned virtualKey, std::u16string_view chars = {});
bool ReleaseKey(unsigned virtualKey);
bool TapKey(unsigned virtualKey, std::u16string_view chars = {});
// Types each character as a packet key press.
bool TypeText(std::u16string_view text);
// The window manager asks the window to close.
bool RequestClose(WindowHandle window);

// The window's pixels: its surface, with pixels outside its region cleared.
bool CaptureWindow(WindowHandle window, Surface& out);
bool SaveWindowPng(WindowHandle window, const std::string& path);
// Every visible top-level window, back to front, blended over `background`.
bool CaptureScreen(Surface& out, std::uint32_t background = 0xFF000000);
bool SaveScreenPng(const std::string& path, std::uint32_t background = 0xFF000000);
Size ScreenSize();

}  // namespace platform::ui::headless
