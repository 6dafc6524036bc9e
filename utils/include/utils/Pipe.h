#pragma once
// An anonymous pipe whose two ends are inheritable by child processes.
// Closes what is still open when destroyed.

#include "platform/Handles.h"

namespace Utils {

class Pipe {
public:
    // Throws Utils::Exception when the pipe cannot be created.
    Pipe();
    ~Pipe() { Close(); }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    platform::Handle readEnd() const { return readEnd_; }
    platform::Handle writeEnd() const { return writeEnd_; }

    void CloseRead();
    void CloseWrite();
    // Closes each end that is still open.
    void Close();

private:
    platform::Handle writeEnd_ = platform::kNoHandle;
    platform::Handle readEnd_ = platform::kNoHandle;
};

}  // namespace Utils
