#pragma once
// Named mutexes, session-wide on the emulated machine (one system root is one
// session): held until the handle is closed or its process dies, whatever
// the cause.

#include <string_view>

#include "platform/Handles.h"

namespace platform {

// CreateMutex with initial ownership: returns a handle; `alreadyExists` is
// true when another process holds a mutex of that name (then this process
// does not own it). kNoHandle when the mutex cannot be created.
Handle CreateNamedMutex(std::wstring_view name, bool* alreadyExists);
// Gives up ownership and keeps the handle (ReleaseMutex); false when this
// handle does not own the mutex. WaitForHandle takes ownership again.
bool ReleaseMutex(Handle mutex);

}  // namespace platform
