#include "platform/Handles.h"

#include "KernelObjects.h"
#include "platform/Errors.h"

namespace platform {

bool CloseHandle(Handle handle) {
    return detail::RemoveObject(handle) != nullptr;
}

uint32_t WaitForHandle(Handle handle, uint32_t milliseconds) {
    auto object = detail::FindObject(handle);
    if (!object) {
        return kWaitFailed;
    }
    return object->Wait(milliseconds);
}

}  // namespace platform
