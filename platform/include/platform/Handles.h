#pragma once
// Kernel object handles of the emulated machine: pipe ends, processes,
// threads and mutexes. A handle is an opaque number; kNoHandle is none.
// Any thread may use a handle; closing it twice is an error (false).

#include <cstdint>

namespace platform {

using Handle = std::uintptr_t;
inline constexpr Handle kNoHandle = 0;

inline constexpr uint32_t kInfinite = 0xFFFFFFFF;
inline constexpr uint32_t kWaitObject0 = 0;    // the object is signalled
inline constexpr uint32_t kWaitTimeout = 258;  // the time ran out
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFF;

bool CloseHandle(Handle handle);
// Processes and threads are signalled when they have ended.
uint32_t WaitForHandle(Handle handle, uint32_t milliseconds);

}  // namespace platform
