#pragma once
// Native threads the Windows way: created suspended, resumed by the owner,
// waited on through their handle, named for debuggers.

#include <cstdint>
#include <string_view>

#include "platform/Handles.h"

namespace platform {

using ThreadRoutine = unsigned (*)(void* argument);

// Creates a suspended thread running `routine(argument)`; kNoHandle on failure.
Handle CreateSuspendedThread(ThreadRoutine routine, void* argument, uint32_t* threadId);
// Lets a suspended thread run; returns the previous suspend count, or -1.
int32_t ResumeThread(Handle thread);
bool GetThreadExitCode(Handle thread, uint32_t* exitCode);
uint32_t CurrentThreadId();
// Names the calling thread, or the thread with the given id, for debuggers
// (visible as the thread's name in gdb and /proc, cut to 15 bytes there).
void SetThreadName(uint32_t threadId, std::string_view name);

// Starts a detached thread (the C runtime's fire-and-forget thread start).
[[nodiscard]] bool StartDetachedThread(ThreadRoutine routine, void* argument);

void Sleep(uint32_t milliseconds);

}  // namespace platform
