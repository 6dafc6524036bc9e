#pragma once
// A chooser program run as a child whose standard output is read while the
// calling thread keeps dispatching its window messages, so the installer's
// windows keep painting behind the chooser.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class ChooserProcess {
public:
    // Starts `arguments[0]` (looked up on PATH) with its standard output on a
    // pipe; standard input and error go to /dev/null.
    explicit ChooserProcess(std::vector<std::string> arguments);
    ~ChooserProcess();  // ends a child still running
    ChooserProcess(const ChooserProcess&) = delete;
    ChooserProcess& operator=(const ChooserProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // Reads output lines until `line` returns true for one, or the output
    // ends; false when it ended first.
    bool ReadLinesWhileDispatching(const std::function<bool(const std::string&)>& line);
    // The whole remaining output, up to its end.
    std::string ReadAllWhileDispatching();
    // Waits for the child's end: its exit status, -1 when it did not exit normally.
    int Wait();
    void Terminate();

private:
    bool ReadSome(std::string& into);  // false at the end of the output

    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
};

// Whether `program` is an executable in one of PATH's folders.
bool IsOnPath(const std::string& program);

}  // namespace platform::ui
