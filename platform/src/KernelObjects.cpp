/*
 * Holds the process-wide map from Handle to shared KernelObject, guarded by one mutex. AddObject
 * hands out new handle values, FindObject returns a shared reference, and RemoveObject takes the
 * entry out. A caller that still holds a reference keeps the object alive after its handle is
 * closed. The same table lets pipe ends marked inheritable be listed, and PollTimeout turns
 * Windows wait times into poll() time-outs.
 */
#include "KernelObjects.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>

#include "platform/Errors.h"

namespace platform::detail {

namespace {

std::mutex g_tableMutex;
// Each AddObject takes the next value: 0x100, 0x104, 0x108 and so on.
Handle g_nextHandle = 0x100;

std::map<Handle, std::shared_ptr<KernelObject>>& Table() {
    // Allocated and never freed, so the table stays valid during static destruction.
    static auto* table = new std::map<Handle, std::shared_ptr<KernelObject>>();
    return *table;  // never destroyed: threads may still close handles at exit
}

}  // namespace

// Objects that do not override Wait cannot be waited on, and they report an invalid handle.
uint32_t KernelObject::Wait(uint32_t) {
    SetLastError(kErrorInvalidHandle);
    return kWaitFailed;
}

Handle AddObject(std::shared_ptr<KernelObject> object) {
    std::lock_guard lock(g_tableMutex);
    const Handle handle = g_nextHandle;
    g_nextHandle += 4;  // Windows handles are multiples of four
    Table().emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<KernelObject> FindObject(Handle handle) {
    std::lock_guard lock(g_tableMutex);
    auto found = Table().find(handle);
    if (found == Table().end()) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    return found->second;
}

std::shared_ptr<KernelObject> RemoveObject(Handle handle) {
    std::lock_guard lock(g_tableMutex);
    auto found = Table().find(handle);
    if (found == Table().end()) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    // The object is moved out before the erase. Its destruction, such as a pipe end closing its
    // descriptor, then happens in the caller after the mutex is released, once the last reference
    // goes.
    auto object = std::move(found->second);
    Table().erase(found);
    return object;
}

PipeEnd::~PipeEnd() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

// Reads each pipe end's FD_CLOEXEC flag at call time, under the table mutex. An fcntl failure
// leaves that descriptor out.
std::vector<int> InheritableDescriptors() {
    std::vector<int> descriptors;
    std::lock_guard lock(g_tableMutex);
    for (const auto& [handle, object] : Table()) {
        auto* pipe = dynamic_cast<PipeEnd*>(object.get());
        if (pipe == nullptr) {
            continue;
        }
        const int flags = fcntl(pipe->fd(), F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            descriptors.push_back(pipe->fd());
        }
    }
    return descriptors;
}

int PollTimeout(uint32_t milliseconds) {
    if (milliseconds == kInfinite) {
        return -1;
    }
    // Waits longer than INT_MAX milliseconds are clamped to INT_MAX. Example: 5000 stays 5000.
    return milliseconds > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(milliseconds);
}

}  // namespace platform::detail
