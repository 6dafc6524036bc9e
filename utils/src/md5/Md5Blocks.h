#pragma once
// MD5's compression function over whole 64-byte blocks for processors with
// AVX-512VL, whose ternary-logic instruction computes each round's boolean
// function in one step. MD5 is one long chain of dependent additions, so the
// latency of a step is its cost, and this takes about a cycle off each of the
// 64 steps of a block.

#include <cstddef>
#include <cstdint>

namespace Utils {

using Md5BlockFunction = void (*)(uint32_t state[4], const unsigned char* blocks, size_t count);

// Null where the processor, the operating system or the compiler lacks the
// instructions.
Md5BlockFunction Md5BlocksTernaryLogic();

}  // namespace Utils
