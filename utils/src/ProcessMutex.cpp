/*
 * Holds a named system mutex that only one process can own. It serves as a single-instance lock
 * for the name.
 */
#include "utils/ProcessMutex.h"

#include <utility>

#include "platform/Mutex.h"

namespace Utils {

ProcessMutex::ProcessMutex(std::wstring name) : name_(std::move(name)) {}

bool ProcessMutex::Acquire() {
    // Calling it again while the mutex is held succeeds without a second handle.
    if (handle_ != platform::kNoHandle) {
        return true;
    }
    bool alreadyExists = false;
    const platform::Handle handle = platform::CreateNamedMutex(NativeName(), &alreadyExists);
    if (handle == platform::kNoHandle) {
        return false;
    }
    // Another holder already has the name, so this handle is dropped and the lock counts as not
    // taken.
    if (alreadyExists) {
        platform::CloseHandle(handle);
        return false;
    }
    handle_ = handle;
    return true;
}

void ProcessMutex::Release() {
    if (handle_ == platform::kNoHandle) {
        return;
    }
    platform::ReleaseMutex(handle_);
    platform::CloseHandle(handle_);
    handle_ = platform::kNoHandle;
}

}  // namespace Utils
