#pragma once
// An alternate signal stack for the calling thread, so the crash filter can
// run even when the thread crashed by overflowing its own stack.

namespace platform::detail {

class SignalStack {
public:
    SignalStack();
    ~SignalStack();
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

private:
    void* memory_ = nullptr;
};

}  // namespace platform::detail
