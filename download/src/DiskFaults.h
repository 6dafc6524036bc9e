#pragma once
// Faults of a disk, made on purpose by tests: a byte that reaches the file
// other than it was written.

#include <cstdint>
#include <string>

// Flips the byte at `offset` of the file in place; nothing when the file or
// the byte does not exist.
void SpoilByteOnDiskForTesting(const std::string& ansiPath, int64_t offset);
