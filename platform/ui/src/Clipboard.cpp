/*
 * Reads and writes clipboard text through the window system's backend, obtained from EnsureUi on
 * each call.
 */
#include "platform/ui/Clipboard.h"

#include "WindowSystem.h"

namespace platform::ui {

using namespace detail;

std::optional<std::wstring> GetClipboardText() {
    Backend& backend = EnsureUi();
    return backend.clipboardText();
}

bool SetClipboardText(std::wstring_view text) {
    Backend& backend = EnsureUi();
    return backend.setClipboardText(std::wstring(text));
}

}  // namespace platform::ui
