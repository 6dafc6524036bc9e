#include "platform/ui/FolderChooser.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Window.h"

extern char** environ;

namespace platform::ui {

namespace {

constexpr char kChoiceVariable[] = "QUIBEX_FOLDER_CHOICE";
constexpr char kZenity[] = "zenity";
// How long one wait for the chooser's answer lasts before the window
// messages are dispatched again.
constexpr int kPumpIntervalMs = 30;
constexpr int kZenityCancelled = 1;

FolderChoice ChosenHostFolder(std::string hostFolder) {
    while (hostFolder.size() > 1 && hostFolder.back() == '/') {
        hostFolder.pop_back();
    }
    if (hostFolder.empty()) {
        return FolderChoice{FolderChoiceStatus::Cancelled, {}, {}};
    }
    return FolderChoice{FolderChoiceStatus::Chosen, FromHostPath(hostFolder), {}};
}

bool IsOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    std::string folders = path;
    size_t begin = 0;
    while (begin <= folders.size()) {
        size_t end = folders.find(':', begin);
        if (end == std::string::npos) {
            end = folders.size();
        }
        std::string folder = folders.substr(begin, end - begin);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

// The owner stays disabled while the chooser is open, as under a modal browser.
class DisabledOwner {
public:
    explicit DisabledOwner(WindowHandle owner)
        : owner_(owner), wasEnabled_(owner != WindowHandle::None && IsWindowEnabled(owner)) {
        if (wasEnabled_) {
            EnableWindow(owner_, false);
        }
    }
    ~DisabledOwner() {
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

// Reads the chooser's standard output to its end while the calling thread
// keeps handling its window messages.
std::string ReadWhileDispatching(int fd) {
    std::string output;
    char buffer[512];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, kPumpIntervalMs);
        if (polled < 0 && errno != EINTR) {
            break;
        }
        if (polled > 0) {
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                break;
            }
            if (got > 0) {
                output.append(buffer, static_cast<size_t>(got));
            }
        }
        DispatchPendingMessages();
    }
    return output;
}

FolderChoice RunZenity(WindowHandle owner, std::wstring_view title, std::wstring_view start) {
    std::vector<std::string> arguments = {kZenity, "--file-selection", "--directory",
                                          "--title=" + WideToUtf8(title)};
    if (!start.empty()) {
        if (auto host = ToHostPath(start)) {
            arguments.push_back("--filename=" + *host + "/");
        }
    }
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return FolderChoice{FolderChoiceStatus::Unavailable, {}, "cannot start the folder chooser"};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, kZenity, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (error != 0) {
        close(pipeEnds[0]);
        return FolderChoice{FolderChoiceStatus::Unavailable, {}, "cannot start zenity"};
    }

    std::string output;
    {
        DisabledOwner disabled(owner);
        output = ReadWhileDispatching(pipeEnds[0]);
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == kZenityCancelled) {
        return FolderChoice{FolderChoiceStatus::Cancelled, {}, {}};
    }
    if (WEXITSTATUS(status) != 0) {
        return FolderChoice{FolderChoiceStatus::Unavailable, {}, "the folder chooser failed"};
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return ChosenHostFolder(output);
}

}  // namespace

FolderChoice ChooseFolder(WindowHandle owner, std::wstring_view title,
                          std::wstring_view startFolder) {
    if (const char* answer = std::getenv(kChoiceVariable)) {
        return ChosenHostFolder(answer);
    }
    if (IsOnPath(kZenity)) {
        return RunZenity(owner, title, startFolder);
    }
    return FolderChoice{FolderChoiceStatus::Unavailable,
                        {},
                        "no folder chooser is available on this desktop (install zenity); "
                        "type the folder into the field instead"};
}

}  // namespace platform::ui
