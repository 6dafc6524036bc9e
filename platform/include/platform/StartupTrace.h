#pragma once
// The start-up trace: with QUIBEX_TRACE_STARTUP=<file>, each phase of the
// start is written to that file as one line, the first time it is reached:
//
//   <phase><TAB><milliseconds since exec><TAB><monotonic clock, seconds>
//
// The time since exec counts from the start time the kernel keeps for the
// process (clock-tick resolution); the monotonic time lets a watcher that
// knows when it started the program place each phase exactly. Without the
// variable nothing is measured or written. Any thread may mark a phase.

#include <string_view>

namespace platform {

void TraceStartupPhase(std::string_view phase);

// Whether QUIBEX_TRACE_STARTUP names a file.
bool StartupTraceEnabled();

}  // namespace platform
