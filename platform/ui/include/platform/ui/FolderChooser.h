#pragma once
// The desktop's folder chooser, as the folder browser of the installer's
// custom page: the desktop portal's where one answers on the session bus,
// else `zenity --file-selection --directory` where zenity is installed,
// otherwise none. The chosen host folder comes back as a Windows
// path of the emulated machine. While the chooser is open, the owner is
// disabled and the calling thread keeps dispatching its window messages, so
// the installer's windows keep painting. QUIBEX_FOLDER_CHOICE, when set,
// answers in the chooser's place: a host folder, or empty for a cancel.
// User-interface thread only.

#include <string>
#include <string_view>

#include "platform/ui/Messages.h"

namespace platform::ui {

enum class FolderChoiceStatus {
    Chosen,       // `folder` holds the Windows path
    Cancelled,    // the person closed the chooser without a folder
    Unavailable,  // no chooser on this desktop; `message` says why
};

struct FolderChoice {
    FolderChoiceStatus status = FolderChoiceStatus::Cancelled;
    std::wstring folder;
    std::string message;
};

// `startFolder` (a Windows path, may be empty) is where the chooser opens.
FolderChoice ChooseFolder(WindowHandle owner, std::wstring_view title,
                          std::wstring_view startFolder = {});

}  // namespace platform::ui
