#pragma once
// The process-wide crash filter (SetUnhandledExceptionFilter): on a fatal
// signal (segmentation fault, bus error, illegal instruction, floating-point
// error, abort) the filter runs once on the crashing thread, then the process
// ends as it would have without it (the signal's default action). A crash on
// another thread while the filter runs waits for it, so the report is whole.

#include <cstdint>

namespace platform {

struct CrashInfo {
    uint32_t exceptionCode;  // Windows-style code: 0xC0000005 access violation, ...
    int signalNumber;
    const void* faultAddress;
};

using CrashFilter = long (*)(const CrashInfo* info);

// Installs the filter; returns the previous one (null at first).
CrashFilter SetCrashFilter(CrashFilter filter);

}  // namespace platform
