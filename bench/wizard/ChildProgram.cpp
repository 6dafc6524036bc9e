/*
 * Starts a program in a forked child with an adjusted environment and redirected standard streams,
 * reads its CPU time and peak memory from the Linux /proc files, and ends it. The constructor's
 * child branch sets up the environment and streams and then execs, while the parent keeps only the
 * pid. running() and Stop() share the reaped_ flag so the process is waited for just once. A
 * failed fork leaves pid_ at -1, which both treat as not running. The destructor calls Stop, so
 * the process ends with the object.
 */
#include "ChildProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quibex::bench {

ChildProgram::ChildProgram(const std::vector<std::string>& argv,
                           const std::map<std::string, std::optional<std::string>>& env,
                           const std::string& logFile) {
    // fork returns 0 in the child, the child's pid in the parent, and -1 on failure.
    pid_ = fork();
    if (pid_ == 0) {
        // These changes happen only in the child, so the benchmark's own environment stays as it
        // was; the 1 makes setenv overwrite an existing value.
        for (const auto& [name, value] : env) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        // Append mode lets several runs that share one log file add to it. If open fails, the
        // child keeps the parent's output streams.
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // Standard input reads end of file at once.
        const int none = open("/dev/null", O_RDONLY);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        if (none >= 0) {
            dup2(none, 0);
        }
        std::vector<char*> args;
        for (const auto& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // This is reached only when execvp fails. _exit skips the atexit handlers and stream
        // buffers copied from the parent; 127 follows the shell's "command not found" code.
        _exit(127);
    }
}

ChildProgram::~ChildProgram() {
    Stop();
}

bool ChildProgram::running() {
    if (reaped_ || pid_ <= 0) {
        return false;
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs. Once the child is reaped its pid
    // may be reused, so reaped_ stops any further wait.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return false;
    }
    return true;
}

double ChildProgram::CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The command name in parentheses may itself hold spaces or ')', so the last ')' marks its
    // end; +2 skips the ") " after it.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    // Fields after the name: state is the 3rd field; utime the 14th, stime the 15th.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) {
            utime = std::stoull(field);
        } else if (index == 15) {
            stime = std::stoull(field);
        }
    }
    // This converts clock ticks to seconds: for example, 250 ticks at 100 ticks per second gives
    // 2.5 s.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ChildProgram::PeakMiB() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // The value is in kB. For "VmHWM:   40960 kB", stod skips the spaces and stops at "
            // kB", giving 40960 / 1024 = 40 MiB.
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

void ChildProgram::Stop() {
    if (reaped_ || pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    // This waits up to 100 polls of 10 ms, about one second; running() reaps the child if it exits
    // in that time.
    for (int i = 0; i < 100 && running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }
}

}  // namespace quibex::bench
