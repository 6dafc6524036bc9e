/*
 * Runs test programs as child processes. Spawn forks, wires three descriptors to the child's
 * stdin, stdout and stderr, puts the child in its own process group, and execs it with the
 * parent's environment plus overrides. RunProcess writes stdin once, drains stdout and stderr with
 * poll until both close or the deadline passes, and then reaps the child, killing it on timeout.
 * BackgroundProcess keeps a child running, reads its stdout only on request, and kills and reaps
 * it on destruction unless `wait` has already reaped it.
 */
#include "ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace quibex::test {

namespace {

using Clock = std::chrono::steady_clock;

// Overrides are applied on top of the parent's variables: a value replaces one, and nullopt
// removes it. For example, {"LANG": nullopt, "X": "1"} drops LANG and sets X=1. The map also sorts
// the names and keeps one entry per name.
std::vector<std::string> MergedEnvironment(
    const std::map<std::string, std::optional<std::string>>& env) {
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        auto eq = entry.find('=');
        // Entries without '=' are skipped.
        if (eq != std::string::npos) {
            merged[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    for (const auto& [name, value] : env) {
        if (value) {
            merged[name] = *value;
        } else {
            merged.erase(name);
        }
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : merged) {
        out.push_back(name + "=" + value);
    }
    return out;
}

// Forks and execs; the child's stdin/stdout/stderr are the given descriptors.
int Spawn(const std::vector<std::string>& argv,
          const std::map<std::string, std::optional<std::string>>& env, int in, int out, int err) {
    if (argv.empty()) {
        throw std::invalid_argument("empty argument vector");
    }
    // All strings and pointer arrays are built before fork, so the child does no allocation before
    // exec.
    std::vector<std::string> envStrings = MergedEnvironment(env);
    std::vector<char*> args;
    for (const auto& a : argv) {
        // execve takes non-const pointers; the strings live until after the exec call.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : envStrings) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // dup2 does not copy close-on-exec, so only descriptors 0, 1 and 2 survive exec, while the
        // O_CLOEXEC originals close.
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Own process group, so a test can end the child and its children.
        setpgid(0, 0);
        // execve does not search PATH, so argv[0] must be a path to the program.
        execve(args[0], args.data(), envp.data());
        // Exit status 127 reports a failed exec; `_exit` skips the atexit handlers and buffer
        // flushes copied from the parent.
        _exit(127);
    }
    return pid;
}

// A status that is neither an exit nor a signal leaves the result's fields unchanged.
void DecodeStatus(int status, ProcessResult& result) {
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        result.exitStatus = -1;
    }
}

}  // namespace

std::string BuiltProgram(const std::string& relativePath) {
    // For example, "bin/tool" becomes QUIBEX_BUILD_DIR followed by "/bin/tool".
    return std::string(QUIBEX_BUILD_DIR) + "/" + relativePath;
}

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::optional<std::string>>& env,
                         std::chrono::milliseconds timeout, const std::string& stdinText) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0 ||
        pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    ProcessResult result;
    pid_t pid = Spawn(argv, env, inPipe[0], outPipe[1], errPipe[1]);
    // The parent closes its copies of the child's ends, so reads see end-of-stream once the child
    // side closes them.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    // The text goes in one write before any output is read; closing the write end afterwards gives
    // the child end of input.
    if (!stdinText.empty()) {
        ssize_t ignored = write(inPipe[1], stdinText.data(), stdinText.size());
        (void)ignored;
    }
    close(inPipe[1]);

    auto deadline = Clock::now() + timeout;
    bool outOpen = true, errOpen = true;
    char buffer[65536];
    while (outOpen || errOpen) {
        // The remaining time is recomputed on each pass, and poll waits at most that long.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            // On timeout, SIGKILL goes to the child's whole process group (negative pid), which
            // reaches its descendants, and then to the child itself.
            result.timedOut = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        int n = poll(fds, 2, static_cast<int>(left.count()));
        // EINTR just retries the loop; any other poll error stops reading.
        if (n < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            // A read of 0 (end of stream) or an error marks that stream closed, and the loop ends
            // once both are closed.
            if (got <= 0) {
                (i == 0 ? outOpen : errOpen) = false;
                fds[i].fd = -1;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(got));
            }
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    if (result.timedOut) {
        // The killed child is reaped with a blocking wait, and its status is not decoded.
        waitpid(pid, &status, 0);
        return result;
    }
    // Output closed; the child may still be running (it can close stdout).
    while (true) {
        // Polls with WNOHANG every 5 ms against the same deadline used for reading.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            DecodeStatus(status, result);
            break;
        }
        if (Clock::now() >= deadline) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(5000);
    }
    return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const std::map<std::string, std::optional<std::string>>& env) {
    int outPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The background child reads stdin from /dev/null, shares the test's stderr, and writes stdout
    // to a pipe.
    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_ = Spawn(argv, env, devNull, outPipe[1], 2);
    // The child holds its own copies of these descriptors.
    close(devNull);
    close(outPipe[1]);
    outFd_ = outPipe[0];
}

BackgroundProcess::~BackgroundProcess() {
    // Kills and reaps a child that `wait` has not already reaped; SIGKILL goes to the child alone.
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (outFd_ >= 0) {
        close(outFd_);
    }
}

bool BackgroundProcess::waitForOutput(const std::string& needle,
                                      std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    char buffer[4096];
    // `out_` accumulates across calls, so text seen earlier still matches a later search.
    while (out_.find(needle) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || outFd_ < 0) {
            return false;
        }
        pollfd fd = {outFd_, POLLIN, 0};
        // A poll timeout or error just retries, and the deadline is checked at the top of the
        // loop.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        ssize_t got = read(outFd_, buffer, sizeof buffer);
        if (got <= 0) {
            // At end of output the descriptor is closed, and later calls return false unless the
            // text has already arrived.
            close(outFd_);
            outFd_ = -1;
            return out_.find(needle) != std::string::npos;
        }
        out_.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

void BackgroundProcess::kill(int signal) {
    // Nothing is sent once the child has been reaped, because its pid may since belong to another
    // process.
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, signal);
    }
}

// Returns the exit code, or -1 for death by a signal, a timeout, or a child that has already been
// reaped.
int BackgroundProcess::wait(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    int status = 0;
    while (!reaped_) {
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (Clock::now() >= deadline) {
            return -1;
        }
        usleep(5000);
    }
    return -1;
}

}  // namespace quibex::test
