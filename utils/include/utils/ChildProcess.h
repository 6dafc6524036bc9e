#pragma once
// A hidden child process whose standard input, output and error are pipes.
// After Start the owner reads outputPipe().readEnd() until the end of data,
// asks for the exit code and waits on processInfo().process. Used by one
// thread.

#include <array>
#include <string_view>

#include "platform/Process.h"
#include "utils/Pipe.h"

namespace Utils {

class ChildProcess {
public:
    // Command lines must be shorter than this, terminating zero included.
    inline static constexpr size_t kMaxCommandLine = 1024;

    // Creates the error, output and input pipes; throws Utils::Exception.
    ChildProcess();
    ~ChildProcess() { Close(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the child; throws Utils::Exception (with an empty message, as
    // every failure of these classes) for a command line of kMaxCommandLine
    // characters or more, on a second Start, or when the child cannot be
    // started.
    void Start(std::wstring_view commandLine);

    Pipe& errorPipe() { return errorPipe_; }
    Pipe& outputPipe() { return outputPipe_; }
    Pipe& inputPipe() { return inputPipe_; }
    const platform::ProcessInformation& processInfo() const { return processInfo_; }
    const wchar_t* commandLine() const { return commandLine_.data(); }

    // Closes the process and thread handles and every pipe end still open;
    // safe to call more than once.
    void Close();

private:
    std::array<wchar_t, kMaxCommandLine> commandLine_{};
    Pipe errorPipe_;
    Pipe outputPipe_;
    Pipe inputPipe_;
    platform::ProcessInformation processInfo_;
};

}  // namespace Utils
