#pragma once
// Runs a program of the build as a real child process and collects what it
// printed and how it ended; for process-level tests.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quibex::test {

struct ProcessResult {
    int exitStatus = -1;    // exit status 0..255, or -1 when killed by a signal
    int signal = 0;         // the signal that ended it, 0 when it exited
    bool timedOut = false;  // killed because it ran longer than allowed
    std::string out;        // standard output
    std::string err;        // standard error
};

// Path of a program built by this build tree (relative to the build folder).
std::string BuiltProgram(const std::string& relativePath);

// Starts `argv` with the current environment plus `env` (a value of nullopt
// removes a variable), waits at most `timeout`, and returns what happened.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::optional<std::string>>& env = {},
                         std::chrono::milliseconds timeout = std::chrono::seconds(60),
                         const std::string& stdinText = "");

// A child left running in the background; killed (SIGKILL) when destroyed.
class BackgroundProcess {
public:
    BackgroundProcess(const std::vector<std::string>& argv,
                      const std::map<std::string, std::optional<std::string>>& env = {});
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    int pid() const { return pid_; }
    // Reads standard output until `needle` appears or the timeout passes.
    bool waitForOutput(const std::string& needle,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));
    const std::string& output() const { return out_; }
    void kill(int signal);
    // Waits for the exit; returns the exit status, or -1 for a signal or timeout.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    int pid_ = -1;
    int outFd_ = -1;
    std::string out_;
    bool reaped_ = false;
};

}  // namespace quibex::test
