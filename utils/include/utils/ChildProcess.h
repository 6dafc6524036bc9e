#pragma once
// A hidden child process whose standard output and error are pipes and whose
// standard input is the null device, so it never waits for input nobody
// gives. The owner reads the output with ReadOutput, which drains standard
// error meanwhile (a child that floods it never stalls), and ends with
// WaitForEnd, which keeps reading both until the child has ended: no pipe
// the child writes to is ever left full while the owner waits. Used by one
// thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Process.h"
#include "utils/ChildEnding.h"
#include "utils/Pipe.h"

namespace Utils {

class ChildProcess {
public:
    // Command lines must be shorter than this, terminating zero included.
    inline static constexpr size_t kMaxCommandLine = 1024;
    // How much of the end of the child's standard error is kept.
    inline static constexpr size_t kErrorTailBytes = 4096;

    // Creates the error and output pipes; throws Utils::Exception.
    ChildProcess();
    ~ChildProcess() { Close(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the child; throws Utils::Exception (with an empty message, as
    // every failure of these classes) for a command line of kMaxCommandLine
    // characters or more, on a second Start, or when the child cannot be
    // started.
    void Start(std::wstring_view commandLine);

    // Blocks until the next piece of standard output (at most `size` bytes)
    // is in `buffer`, draining standard error meanwhile. False at the end of
    // the output: every writer has closed it, or the child has ended and
    // nothing more waits in the pipe (a grandchild holding it open does not
    // hold the owner).
    bool ReadOutput(char* buffer, uint32_t size, uint32_t* count);
    // Reads the rest of the output and drops it, drains standard error, and
    // waits without limit for the child to end; how it ended. A child never
    // started reads as exit code 0.
    ChildEnding WaitForEnd();

    // The last kErrorTailBytes bytes of standard error read so far, and how
    // many bytes were read in all.
    std::string_view errorTail() const;
    uint64_t errorBytes() const { return errorBytes_; }

    Pipe& errorPipe() { return errorPipe_; }
    Pipe& outputPipe() { return outputPipe_; }
    const platform::ProcessInformation& processInfo() const { return processInfo_; }
    const wchar_t* commandLine() const { return commandLine_.data(); }

    // Closes the process and thread handles and every pipe end still open;
    // safe to call more than once.
    void Close();

private:
    // Reads one piece of standard error into the tail; closes the pipe at its end.
    void DrainError();

    std::array<wchar_t, kMaxCommandLine> commandLine_{};
    Pipe errorPipe_;
    Pipe outputPipe_;
    platform::ProcessInformation processInfo_;
    bool ended_ = false;
    std::string errorTail_;
    uint64_t errorBytes_ = 0;
};

}  // namespace Utils
