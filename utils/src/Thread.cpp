/*
 * Wraps one platform thread. The constructor creates the thread suspended, running CallBack with
 * the wrapper itself, so Resume must follow before the body runs. Join, which the destructor also
 * runs, waits with no time limit for the thread to end, closes the handle and drops the body.
 */
#include "utils/Thread.h"

#include <utility>

#include "platform/Threads.h"
#include "utils/Log.h"
#include "utils/Text.h"

namespace Utils {

Thread::Thread(void* parameter, std::wstring name, Body body)
    : body_(std::move(body)), parameter_(parameter), name_(std::move(name)) {
    uint32_t id = 0;
    // The thread starts suspended so that handle_ and threadId_ are set before CallBack can reach
    // the wrapper; on failure threadId_ is left unset and Resume returns -1.
    handle_ = platform::CreateSuspendedThread(&Thread::CallBack, this, &id);
    if (handle_ == platform::kNoHandle) {
        return;
    }
    threadId_ = id;
    platform::SetThreadName(threadId_, DebuggerName(name_, threadId_));
}

Thread::~Thread() {
    Join();
}

int32_t Thread::Resume() {
    if (handle_ == platform::kNoHandle) {
        return -1;
    }
    return platform::ResumeThread(handle_);
}

void Thread::WaitAndClose() {
    if (handle_ == platform::kNoHandle) {
        return;
    }
    platform::WaitForHandle(handle_, platform::kInfinite);
    platform::CloseHandle(handle_);
    handle_ = platform::kNoHandle;
    threadId_ = kNoThreadId;
}

void Thread::Join() {
    WaitAndClose();
    name_.clear();
    body_ = nullptr;
}

unsigned Thread::CallBack(void* wrapper) {
    auto* self = static_cast<Thread*>(wrapper);
    QUIBEX_LOG(L"Utils::Thread::CallBack", L"THREAD BEGIN\r\n");
    if (self->body_) {
        self->body_(self->parameter_);
    }
    QUIBEX_LOG(L"Utils::Thread::CallBack", L"THREAD END\r\n");
    return 0;
}

std::string Thread::DebuggerName(const std::wstring& name, uint32_t threadId) {
    if (name.empty()) {
        // An unnamed thread with id 42 is shown to the debugger as "t42".
        return "t" + std::to_string(threadId);
    }
    return WideToMultiByte(name);
}

}  // namespace Utils
