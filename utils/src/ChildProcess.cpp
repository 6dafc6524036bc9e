#include "utils/ChildProcess.h"

#include <algorithm>

#include "utils/Exception.h"

namespace Utils {

ChildProcess::ChildProcess() = default;

void ChildProcess::Start(std::wstring_view commandLine) {
    // The child sees the text up to its first zero, as CreateProcess would.
    commandLine = commandLine.substr(0, commandLine.find(L'\0'));
    // The copy must keep its terminating zero inside the buffer.
    if (commandLine.size() >= kMaxCommandLine) {
        throw Exception();
    }
    // The child's ends of the pipes are handed over only once.
    if (processInfo_.process != platform::kNoHandle ||
        outputPipe_.writeEnd() == platform::kNoHandle) {
        throw Exception();
    }
    commandLine_.fill(L'\0');
    std::copy(commandLine.begin(), commandLine.end(), commandLine_.begin());

    platform::ProcessStartup startup;
    startup.useStdHandles = true;
    startup.hidden = true;
    startup.stdInput = inputPipe_.readEnd();
    startup.stdOutput = outputPipe_.writeEnd();
    startup.stdError = errorPipe_.writeEnd();

    // The installer's own ends must not leak into the child, or the child
    // would keep its own output open and reading would never end.
    platform::SetHandleInheritable(outputPipe_.readEnd(), false);
    platform::SetHandleInheritable(errorPipe_.readEnd(), false);
    platform::SetHandleInheritable(inputPipe_.writeEnd(), false);

    platform::ProcessInformation info;
    if (!platform::StartProcess(L"", std::wstring_view(commandLine_.data(), commandLine.size()),
                                true, L"", startup, &info)) {
        throw Exception();
    }
    processInfo_ = info;
    outputPipe_.CloseWrite();
    errorPipe_.CloseWrite();
    inputPipe_.CloseRead();
}

void ChildProcess::Close() {
    if (processInfo_.process != platform::kNoHandle) {
        platform::CloseHandle(processInfo_.process);
        processInfo_.process = platform::kNoHandle;
    }
    if (processInfo_.thread != platform::kNoHandle) {
        platform::CloseHandle(processInfo_.thread);
        processInfo_.thread = platform::kNoHandle;
    }
    errorPipe_.Close();
    outputPipe_.Close();
    inputPipe_.Close();
}

}  // namespace Utils
