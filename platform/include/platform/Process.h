#pragma once
// Anonymous pipes and child processes started from a Windows command line.
// The command line is split by the Windows rules, the program's Windows path
// is mapped to the host, and the child gets the given handles as its
// standard input, output and error. Programs need no execute bit.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Handles.h"

namespace platform {

inline constexpr uint32_t kStillActive = 259;  // exit code of a running process

// CommandLineToArgvW rules: blanks separate arguments outside quotes; 2n
// backslashes before a quote give n backslashes and a quote toggle, 2n+1 give
// n and a literal quote; of consecutive quotes inside quoted text (the
// opening one counted) every third is a literal quote that ends the quoting,
// so "" inside quotes gives a quote and closes them. The first
// argument (the program) ends at the first blank or closing quote, with
// backslashes taken literally.
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);
// Text in double quotes that SplitCommandLine reads back unchanged, also in
// the middle of an argument (-instdir="C:\Apps\\"): backslashes before a quote
// and before the closing quote are doubled, a quote gets a backslash.
std::wstring QuoteText(std::wstring_view text);
// An argument that SplitCommandLine reads back unchanged: as it is, or, with
// blanks or quotes in it or when empty, by QuoteText.
std::wstring QuoteArgument(std::wstring_view argument);
// This process's command line as Windows would show it (program and arguments
// quoted where they contain blanks).
std::wstring CurrentCommandLine();

// An anonymous pipe; `inheritable` makes both ends inheritable by children.
[[nodiscard]] bool CreateAnonymousPipe(Handle* readEnd, Handle* writeEnd, bool inheritable);
bool SetHandleInheritable(Handle handle, bool inheritable);
// ReadFile/WriteFile on a pipe end. A read blocks until data comes; at the
// end (every write end closed) it returns false with kErrorBrokenPipe.
bool ReadFromHandle(Handle handle, void* buffer, uint32_t size, uint32_t* bytesRead);
bool WriteToHandle(Handle handle, const void* data, uint32_t size, uint32_t* bytesWritten);

struct ProcessStartup {
    bool useStdHandles = false;  // STARTF_USESTDHANDLES
    bool hidden = false;         // STARTF_USESHOWWINDOW with SW_HIDE
    // With useStdHandles, kNoHandle gives the child the null device.
    Handle stdInput = kNoHandle;
    Handle stdOutput = kNoHandle;
    Handle stdError = kNoHandle;
};

struct ProcessInformation {
    Handle process = kNoHandle;
    Handle thread = kNoHandle;
    uint32_t processId = 0;
    uint32_t threadId = 0;
};

// CreateProcess: `applicationName` may be empty (the program is the first
// argument of the command line). With `inheritHandles` the child inherits
// every inheritable handle; without it only its standard handles.
// `currentDirectory` empty = the installer's own. False with the last error
// set (kErrorFileNotFound for a missing program).
[[nodiscard]] bool StartProcess(std::wstring_view applicationName, std::wstring_view commandLine,
                                bool inheritHandles, std::wstring_view currentDirectory,
                                const ProcessStartup& startup, ProcessInformation* info);
// kStillActive while the process runs.
bool GetProcessExitCode(Handle process, uint32_t* exitCode);

// How an ended process ended. A process killed by a host signal also has the
// Windows exit code the signal stands for (an access violation for SIGSEGV).
struct ProcessEnding {
    bool bySignal = false;
    int signal = 0;
    uint32_t exitCode = 0;
};
// False while the process runs, or for a handle that is no process.
bool GetProcessEnding(Handle process, ProcessEnding* ending);
bool TerminateProcess(Handle process, uint32_t exitCode);
uint32_t CurrentProcessId();

// File names (e.g. "Quibex.exe") of the running processes' executables, as a
// process snapshot lists them: full names, not the 15-character kernel name.
std::vector<std::wstring> RunningProcessNames();
// Whether a process with this executable file name runs (case-insensitive).
bool IsProcessRunning(std::wstring_view exeFileName);

}  // namespace platform
