#pragma once
// Unicode text on the system clipboard (the X11 CLIPBOARD selection, or the
// headless backend's own). Call from the user-interface thread.

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

// None when the clipboard holds no text or its owner does not answer in time.
std::optional<std::wstring> GetClipboardText();
bool SetClipboardText(std::wstring_view text);

}  // namespace platform::ui
