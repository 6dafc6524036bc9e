#pragma once
// How much freed memory the process keeps for later. Called once at start,
// before any other thread runs.

namespace platform {

// Large blocks are mapped and unmapped on their own, free memory at the top
// of the heap goes back to the system at once, and the threads share two
// heaps: a long download's buffers come and go, and memory the allocator
// keeps for later would count as the installer's.
void KeepLittleFreedMemory();

}  // namespace platform
