#pragma once
// A named native thread that starts suspended and runs a callable. The owner
// resumes it (Resume, or platform::ResumeThread on handle()) when ready.
// Destroying the wrapper joins the thread, so a thread must never destroy or
// join its own wrapper, and a created thread must have been resumed before
// its wrapper is destroyed. One owner thread uses the wrapper.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Handles.h"

namespace Utils {

class Thread {
public:
    using Body = std::function<uint32_t(void* parameter)>;

    inline static constexpr uint32_t kNoThreadId = 0xFFFFFFFF;

    // Creates the suspended thread; when that fails, handle() stays kNoHandle.
    Thread(void* parameter, std::wstring name, Body body);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    platform::Handle handle() const { return handle_; }
    uint32_t threadId() const { return threadId_; }
    const std::wstring& name() const { return name_; }

    // Lets the thread run; the previous suspend count, or -1.
    int32_t Resume();
    // Waits for the thread, closes its handle; keeps name and body.
    void WaitAndClose();
    // Waits for the thread, closes its handle, clears name and body.
    void Join();

    // The native thread routine: logs, runs the body, logs, ends with 0.
    static unsigned CallBack(void* wrapper);

    // The name debuggers show for a thread: `name` in the ANSI code page, or
    // "t" followed by the thread id when `name` is empty.
    static std::string DebuggerName(const std::wstring& name, uint32_t threadId);

private:
    uint32_t threadId_ = kNoThreadId;
    platform::Handle handle_ = platform::kNoHandle;
    Body body_;
    void* parameter_ = nullptr;
    std::wstring name_;
};

}  // namespace Utils
