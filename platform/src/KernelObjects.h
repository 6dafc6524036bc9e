#pragma once
// The table behind Handle values: every handle names a kernel object (pipe
// end, process, thread, mutex) shared by the threads that use it. An object
// lives while its handle is open or a call is still using it.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Handles.h"

namespace platform::detail {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // kWaitObject0, kWaitTimeout or kWaitFailed.
    virtual uint32_t Wait(uint32_t milliseconds);
    // A descriptor poll() reports readable once the object is signalled, or
    // -1 when the object can only be asked through Wait.
    virtual int PollDescriptor() const { return -1; }
};

Handle AddObject(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> FindObject(Handle handle);
std::shared_ptr<KernelObject> RemoveObject(Handle handle);

template <class T>
std::shared_ptr<T> FindObjectAs(Handle handle) {
    return std::dynamic_pointer_cast<T>(FindObject(handle));
}

// A pipe end: owns its descriptor.
class PipeEnd : public KernelObject {
public:
    explicit PipeEnd(int fd) : fd_(fd) {}
    ~PipeEnd() override;
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;
    int fd() const { return fd_; }
    // A read end is signalled while data waits in it or every writer is gone.
    int PollDescriptor() const override { return fd_; }

private:
    int fd_;
};

// Descriptors of the pipe ends marked inheritable, the only ones a child
// started with inheritance receives (as on Windows, whatever else is open).
std::vector<int> InheritableDescriptors();

// Milliseconds to a poll() time-out: kInfinite waits for ever.
int PollTimeout(uint32_t milliseconds);

}  // namespace platform::detail
