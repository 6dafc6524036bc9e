#include "utils/ChildProcess.h"

#include <algorithm>
#include <vector>

#include "utils/Exception.h"

namespace Utils {

namespace {

constexpr uint32_t kErrorReadBytes = 4096;
constexpr uint32_t kDropReadBytes = 4096;

}  // namespace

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
    startup.stdInput = platform::kNoHandle;  // the null device: reading ends at once
    startup.stdOutput = outputPipe_.writeEnd();
    startup.stdError = errorPipe_.writeEnd();

    // The installer's own ends must not leak into the child, or the child
    // would keep its own output open and reading would never end.
    platform::SetHandleInheritable(outputPipe_.readEnd(), false);
    platform::SetHandleInheritable(errorPipe_.readEnd(), false);

    platform::ProcessInformation info;
    if (!platform::StartProcess(L"", std::wstring_view(commandLine_.data(), commandLine.size()),
                                true, L"", startup, &info)) {
        throw Exception();
    }
    processInfo_ = info;
    outputPipe_.CloseWrite();
    errorPipe_.CloseWrite();
}

bool ChildProcess::ReadOutput(char* buffer, uint32_t size, uint32_t* count) {
    *count = 0;
    while (outputPipe_.readEnd() != platform::kNoHandle) {
        std::vector<platform::Handle> handles = {outputPipe_.readEnd()};
        if (errorPipe_.readEnd() != platform::kNoHandle) {
            handles.push_back(errorPipe_.readEnd());
        }
        if (!ended_ && processInfo_.process != platform::kNoHandle) {
            handles.push_back(processInfo_.process);
        }
        // Once the child has ended, only what already waits in the pipes is read.
        const uint32_t wait = platform::WaitForAnyHandle(handles, ended_ ? 0 : platform::kInfinite);
        if (wait == platform::kWaitTimeout || wait == platform::kWaitFailed) {
            outputPipe_.CloseRead();
            return false;
        }
        const platform::Handle signalled = handles[wait - platform::kWaitObject0];
        if (signalled == outputPipe_.readEnd()) {
            if (platform::ReadFromHandle(signalled, buffer, size, count) && *count > 0) {
                return true;
            }
            outputPipe_.CloseRead();
            return false;
        }
        if (signalled == errorPipe_.readEnd()) {
            DrainError();
        } else {
            ended_ = true;
        }
    }
    return false;
}

ChildEnding ChildProcess::WaitForEnd() {
    char dropped[kDropReadBytes];
    uint32_t count = 0;
    while (ReadOutput(dropped, sizeof dropped, &count)) {
    }
    const platform::Handle process = processInfo_.process;
    if (process == platform::kNoHandle) {
        return ChildEnding{};
    }
    // The output is closed, but the child may run on and write to standard error.
    while (!ended_) {
        std::vector<platform::Handle> handles = {process};
        if (errorPipe_.readEnd() != platform::kNoHandle) {
            handles.push_back(errorPipe_.readEnd());
        }
        const uint32_t wait = platform::WaitForAnyHandle(handles, platform::kInfinite);
        if (wait == platform::kWaitObject0 + 1) {
            DrainError();
        } else {
            ended_ = true;  // ended, or no longer to be asked
        }
    }
    while (errorPipe_.readEnd() != platform::kNoHandle &&
           platform::WaitForHandle(process, 0) == platform::kWaitObject0) {
        const platform::Handle error[] = {errorPipe_.readEnd()};
        if (platform::WaitForAnyHandle(error, 0) != platform::kWaitObject0) {
            break;
        }
        DrainError();
    }
    platform::WaitForHandle(process, platform::kInfinite);
    platform::ProcessEnding ending;
    if (!platform::GetProcessEnding(process, &ending)) {
        return ChildEnding{};
    }
    return ChildEnding::From(ending);
}

void ChildProcess::DrainError() {
    char chunk[kErrorReadBytes];
    uint32_t count = 0;
    if (!platform::ReadFromHandle(errorPipe_.readEnd(), chunk, sizeof chunk, &count) ||
        count == 0) {
        errorPipe_.CloseRead();
        return;
    }
    errorBytes_ += count;
    errorTail_.append(chunk, count);
    // Trimmed now and then, not on every read: the tail stays bounded and cheap.
    if (errorTail_.size() > 2 * kErrorTailBytes) {
        errorTail_.erase(0, errorTail_.size() - kErrorTailBytes);
    }
}

std::string_view ChildProcess::errorTail() const {
    std::string_view tail = errorTail_;
    return tail.size() > kErrorTailBytes ? tail.substr(tail.size() - kErrorTailBytes) : tail;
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
}

}  // namespace Utils
