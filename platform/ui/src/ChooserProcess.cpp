/*
 * Runs a chooser program as a child process and reads its standard output while the calling thread
 * keeps dispatching its window messages. The constructor spawns the child with its output on a
 * close-on-exec pipe. ReadSome waits on that pipe in short slices and calls
 * DispatchPendingMessages between slices and after each chunk it reads. ReadLinesWhileDispatching
 * and ReadAllWhileDispatching both collect into the shared pending_ buffer, so text left over by
 * one call is seen by the next. Wait reaps the child and clears pid_, and the destructor sends
 * SIGTERM to a child not yet reaped and waits for it before closing the pipe.
 */
#include "ChooserProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/ui/MessageLoop.h"

extern char** environ;

namespace platform::ui {

namespace {

// How long one wait for the chooser's output lasts before the window
// messages are dispatched again.
constexpr int kPumpIntervalMs = 30;

}  // namespace

// argv points into the strings of `arguments`, which the constructor holds by value, so the
// pointers stay valid through the spawn call.
ChooserProcess::ChooserProcess(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    // An empty argument list or a failed pipe leaves the object unstarted, with pid_ and output_
    // both at -1, so Started is false and the read methods return at once.
    if (arguments.empty() || pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The child's standard output becomes the pipe's write end; the dup2 copy on descriptor 1 does
    // not carry the close-on-exec flag, while the original pipe ends close in the child at exec.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end at once, so that when the child exits, read
    // returns 0 and ReadSome reports the end of output.
    close(pipeEnds[1]);
    if (error != 0) {
        close(pipeEnds[0]);
        return;
    }
    pid_ = pid;
    output_ = pipeEnds[0];
}

ChooserProcess::~ChooserProcess() {
    if (pid_ > 0) {
        Terminate();
        Wait();
    }
    if (output_ >= 0) {
        close(output_);
    }
}

bool ChooserProcess::ReadSome(std::string& into) {
    char buffer[512];
    for (;;) {
        pollfd ready{output_, POLLIN, 0};
        // Waits at most kPumpIntervalMs (30 ms); on a timeout or EINTR the loop dispatches
        // messages and polls again, so a silent child still lets the windows be serviced about
        // every 30 ms.
        const int polled = poll(&ready, 1, kPumpIntervalMs);
        if (polled < 0 && errno != EINTR) {
            return false;
        }
        if (polled > 0) {
            const ssize_t got = read(output_, buffer, sizeof buffer);
            // Zero bytes means the child closed its output; any error other than EINTR or EAGAIN
            // also ends reading.
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                return false;
            }
            if (got > 0) {
                into.append(buffer, static_cast<size_t>(got));
                DispatchPendingMessages();
                return true;
            }
        }
        DispatchPendingMessages();
    }
}

bool ChooserProcess::ReadLinesWhileDispatching(
    const std::function<bool(const std::string&)>& line) {
    if (output_ < 0) {
        return false;
    }
    for (;;) {
        size_t end;
        // Each complete line is handed out without its newline; e.g. pending_ "a\nb" passes "a"
        // and keeps "b" until more output or the end arrives.
        while ((end = pending_.find('\n')) != std::string::npos) {
            const std::string text = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (line(text)) {
                return true;
            }
        }
        if (!ReadSome(pending_)) {
            // At the end of output a final line with no newline still reaches the callback, and
            // its answer becomes the result.
            return !pending_.empty() && line(std::exchange(pending_, {}));
        }
    }
}

std::string ChooserProcess::ReadAllWhileDispatching() {
    if (output_ >= 0) {
        while (ReadSome(pending_)) {
        }
    }
    return std::exchange(pending_, {});
}

int ChooserProcess::Wait() {
    if (pid_ <= 0) {
        return -1;
    }
    int status = 0;
    // Retried while interrupted by a signal; pid_ is then cleared so the destructor does not wait
    // a second time.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChooserProcess::Terminate() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
    }
}

bool IsOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    const std::string folders = path;
    size_t begin = 0;
    // Using <= lets the entry after a trailing colon be visited; empty entries are skipped rather
    // than searched. E.g. PATH "/bin:" checks "/bin/prog", then skips the empty entry.
    while (begin <= folders.size()) {
        size_t end = folders.find(':', begin);
        if (end == std::string::npos) {
            end = folders.size();
        }
        const std::string folder = folders.substr(begin, end - begin);
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

}  // namespace platform::ui
