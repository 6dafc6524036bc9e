#pragma once
// A program the benchmark starts and watches: its process id, its CPU time
// and its peak resident memory from /proc, and its end.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quibex::bench {

class ChildProgram {
public:
    // Starts `argv` with the current environment changed by `env` (nullopt
    // removes a variable); standard output and error go to `logFile`.
    ChildProgram(const std::vector<std::string>& argv,
                 const std::map<std::string, std::optional<std::string>>& env,
                 const std::string& logFile);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    int pid() const { return pid_; }
    bool running();
    // User and system CPU seconds so far.
    double CpuSeconds() const;
    // Peak resident memory so far (VmHWM), in MiB.
    double PeakMiB() const;
    // SIGTERM, then SIGKILL after a second; reaps it.
    void Stop();

private:
    int pid_ = -1;
    bool reaped_ = false;
};

}  // namespace quibex::bench
