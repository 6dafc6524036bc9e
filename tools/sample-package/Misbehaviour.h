#pragma once
// The ways a package's installer or uninstaller can treat its parent badly,
// for the fault modes of Faults.h.

#include <cstddef>

namespace quibex::sample {

// How much a flood or a chatter writes.
inline constexpr size_t kFloodBytes = 4u << 20;

// Writes `bytes` of trace lines to standard error; a parent that never reads
// it would leave the writer blocked on a full pipe.
void FloodStandardError(size_t bytes);
// Reads standard input until its end; a parent that gives a pipe it never
// closes would leave the reader waiting for ever.
void ReadStandardInputToEnd();
// Writes `bytes` of status lines after the verdict: filler first, so that
// the verdict's own piece of output holds none of them, then lines that
// would change the outcome ("Error=", "State=Fail") if anyone still listened.
void ChatterAfterVerdict(size_t bytes);
// Ends the process by SIGKILL, as a user or the system would.
[[noreturn]] void DieBySignal();

}  // namespace quibex::sample
