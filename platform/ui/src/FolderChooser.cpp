/*
 * Lets the user pick a folder and returns it as a FolderChoice whose status is chosen, cancelled
 * or unavailable. ChooseFolder first honours an answer preset in an environment variable, which
 * skips every dialog. Otherwise it turns the start folder into a host path and disables the owner
 * window. It then tries the desktop portal and falls back to zenity. Both choosers hand their raw
 * host path to ChosenHostFolder. That function strips trailing slashes, maps an empty path to a
 * cancel and converts the rest with FromHostPath.
 */
#include "platform/ui/FolderChooser.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "ChooserProcess.h"
#include "FolderPortal.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

constexpr char kChoiceVariable[] = "QUIBEX_FOLDER_CHOICE";
constexpr char kZenity[] = "zenity";
constexpr int kZenityCancelled = 1;

// The owner stays disabled while the chooser is open, as under a modal browser.
class DisabledOwner {
public:
    // wasEnabled_ records whether this object disabled the owner, so a missing owner or one that
    // was already disabled is left alone both now and on destruction.
    explicit DisabledOwner(WindowHandle owner)
        : owner_(owner), wasEnabled_(owner != WindowHandle::None && IsWindowEnabled(owner)) {
        if (wasEnabled_) {
            EnableWindow(owner_, false);
        }
    }
    ~DisabledOwner() {
        // The owner may have been destroyed while the chooser ran, so it is re-enabled and
        // reactivated only if it still exists.
        if (wasEnabled_ && IsWindow(owner_)) {
            EnableWindow(owner_, true);
            SetActiveWindow(owner_);
        }
    }
    DisabledOwner(const DisabledOwner&) = delete;
    DisabledOwner& operator=(const DisabledOwner&) = delete;

private:
    WindowHandle owner_;
    bool wasEnabled_;
};

FolderChoice RunZenity(std::wstring_view title, const std::string& startHostFolder) {
    std::vector<std::string> arguments = {kZenity, "--file-selection", "--directory",
                                          "--title=" + WideToUtf8(title)};
    if (!startHostFolder.empty()) {
        // The trailing slash marks the start path as a folder.
        arguments.push_back("--filename=" + startHostFolder + "/");
    }
    ChooserProcess zenity(std::move(arguments));
    if (!zenity.Started()) {
        return FolderChoice{FolderChoiceStatus::Unavailable, {}, "cannot start zenity"};
    }
    // The output is read to its end before Wait collects the exit status, and the UI keeps
    // dispatching while the dialog is open.
    std::string output = zenity.ReadAllWhileDispatching();
    const int status = zenity.Wait();
    // A status of -1 is treated as a cancel, the same as zenity's own cancel code 1.
    if (status == -1 || status == kZenityCancelled) {
        return FolderChoice{FolderChoiceStatus::Cancelled, {}, {}};
    }
    if (status != 0) {
        return FolderChoice{FolderChoiceStatus::Unavailable, {}, "the folder chooser failed"};
    }
    // zenity ends the path with a line break, so "/home/a\n" becomes "/home/a".
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return ChosenHostFolder(output);
}

}  // namespace

FolderChoice ChosenHostFolder(std::string hostFolder) {
    // Trailing slashes go but a lone "/" is kept, so "/home/a//" becomes "/home/a" and "/" stays
    // "/".
    while (hostFolder.size() > 1 && hostFolder.back() == '/') {
        hostFolder.pop_back();
    }
    if (hostFolder.empty()) {
        return FolderChoice{FolderChoiceStatus::Cancelled, {}, {}};
    }
    return FolderChoice{FolderChoiceStatus::Chosen, FromHostPath(hostFolder), {}};
}

FolderChoice ChooseFolder(WindowHandle owner, std::wstring_view title,
                          std::wstring_view startFolder) {
    // A preset answer returns at once, without disabling the owner or opening any chooser.
    if (const char* answer = std::getenv(kChoiceVariable)) {
        return ChosenHostFolder(answer);
    }
    std::string startHostFolder;
    if (!startFolder.empty()) {
        // A start folder that has no host path is dropped, and the chooser opens at its own
        // default.
        if (auto host = ToHostPath(startFolder)) {
            startHostFolder = *host;
        }
    }
    // The owner stays disabled until this function returns, whichever branch returns.
    DisabledOwner disabled(owner);
    if (auto portal = ChooseFolderThroughPortal(title, startHostFolder)) {
        return *portal;
    }
    if (IsOnPath(kZenity)) {
        return RunZenity(title, startHostFolder);
    }
    return FolderChoice{FolderChoiceStatus::Unavailable,
                        {},
                        "no folder chooser is available on this desktop (install zenity); "
                        "type the folder into the field instead"};
}

}  // namespace platform::ui
