#pragma once
// Kernel object handles of the emulated machine: pipe ends, processes,
// threads and mutexes. A handle is an opaque number; kNoHandle is none.
// Any thread may use a handle; closing it twice is an error (false).

#include <cstdint>
#include <span>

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
// WaitForMultipleObjects for any one: kWaitObject0 plus the index of the
// first signalled handle, kWaitTimeout or kWaitFailed. Besides processes and
// threads, a pipe's read end is signalled while data waits in it or every
// writer is gone, so one thread can serve several pipes of a child.
uint32_t WaitForAnyHandle(std::span<const Handle> handles, uint32_t milliseconds);

}  // namespace platform
