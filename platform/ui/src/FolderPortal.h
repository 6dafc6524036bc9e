#pragma once
// The desktop portal's folder chooser (org.freedesktop.portal.FileChooser),
// reached through `gdbus`, the session bus's command-line client.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/FolderChooser.h"

namespace platform::ui {

// The portal's answer; none when no portal answers on this desktop (no
// session bus, no gdbus, no portal service, or the portal failed), so the
// next chooser is tried.
std::optional<FolderChoice> ChooseFolderThroughPortal(std::wstring_view title,
                                                      const std::string& startHostFolder);

// A chooser's answer as a host folder: a Windows path of the emulated
// machine, or a cancel when empty.
FolderChoice ChosenHostFolder(std::string hostFolder);

}  // namespace platform::ui
