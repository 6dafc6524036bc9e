#pragma once
// Controls of the installer's windows found by name in the inspection file
// (QUIBEX_UI_INSPECT) and clicked with xdotool on the display in DISPLAY;
// for the end-to-end tests, the demo and the benchmarks.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace quibex::tools {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The screen rectangle of the visible control `name`, when the file shows
// one; the windows that take input first (a modal prompt disables its
// owner), the latest opened first.
std::optional<ScreenRect> FindVisibleControl(const std::filesystem::path& inspectFile,
                                             const std::string& name);
// The screen rectangle of the visible window of class `windowClass` ("MainWnd").
std::optional<ScreenRect> FindVisibleWindow(const std::filesystem::path& inspectFile,
                                            const std::string& windowClass);
// The name of the control with the keyboard focus in the window that takes
// input first; empty when none has it.
std::string FocusedControl(const std::filesystem::path& inspectFile);
// Whether the visible check box or option `name` is selected; none when
// the file shows no such control.
std::optional<bool> IsControlSelected(const std::filesystem::path& inspectFile,
                                      const std::string& name);
// The text the visible control `name` shows (UTF-8); none when the file
// shows no such control.
std::optional<std::string> VisibleControlText(const std::filesystem::path& inspectFile,
                                              const std::string& name);
bool WaitForControl(const std::filesystem::path& inspectFile, const std::string& name,
                    std::chrono::milliseconds limit);
bool ClickControl(const std::filesystem::path& inspectFile, const std::string& name,
                  std::chrono::milliseconds limit);

}  // namespace quibex::tools
