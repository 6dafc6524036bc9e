#include "md5/Md5Blocks.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

#include <cstring>
#include <utility>

#include "md5/Md5Rounds.h"

#define QUIBEX_TERNARY_LOGIC __attribute__((target("avx512f,avx512vl")))

namespace Utils {
namespace {

// The truth tables of the four round functions over (b, c, d).
constexpr int RoundFunction(int step) {
    constexpr int kTables[4] = {
        0xCA,  // (b & c) | (~b & d)
        0xE4,  // (b & d) | (c & ~d)
        0x96,  // b ^ c ^ d
        0x39,  // c ^ (b | ~d)
    };
    return kTables[step / 16];
}

// The state lives in the lowest lane of four vector registers.
template <int Step>
QUIBEX_TERNARY_LOGIC inline void Md5Step(__m128i (&v)[4], const uint32_t (&words)[16]) {
    using namespace Md5Rounds;
    __m128i& a = v[Role(Step, 0)];
    const __m128i b = v[Role(Step, 1)];
    a = _mm_add_epi32(a,
                      _mm_cvtsi32_si128(static_cast<int>(words[MessageWord(Step)] + kSine[Step])));
    // Keeps the compiler from reassociating the sum so that the round
    // function is added first: that would put one more addition on the chain.
    asm("" : "+v"(a));
    a = _mm_add_epi32(
        a, _mm_ternarylogic_epi32(b, v[Role(Step, 2)], v[Role(Step, 3)], RoundFunction(Step)));
    a = _mm_add_epi32(_mm_rol_epi32(a, Rotation(Step)), b);
}

template <size_t... Steps>
QUIBEX_TERNARY_LOGIC inline void Md5Block(__m128i (&v)[4], const uint32_t (&words)[16],
                                          std::index_sequence<Steps...>) {
    (Md5Step<static_cast<int>(Steps)>(v, words), ...);
}

QUIBEX_TERNARY_LOGIC void Md5BlocksWithTernaryLogic(uint32_t state[4], const unsigned char* blocks,
                                                    size_t count) {
    __m128i v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = _mm_cvtsi32_si128(static_cast<int>(state[i]));
    }
    for (; count > 0; --count, blocks += 64) {
        uint32_t words[16];
        std::memcpy(words, blocks, sizeof words);  // x86 is little-endian, as MD5 reads
        const __m128i before[4] = {v[0], v[1], v[2], v[3]};
        Md5Block(v, words, std::make_index_sequence<64>());
        for (int i = 0; i < 4; ++i) {
            v[i] = _mm_add_epi32(v[i], before[i]);
        }
    }
    for (int i = 0; i < 4; ++i) {
        state[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(v[i]));
    }
}

}  // namespace

Md5BlockFunction Md5BlocksTernaryLogic() {
    // Checks the operating system's support for the registers as well.
    static const bool available =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    return available ? &Md5BlocksWithTernaryLogic : nullptr;
}

}  // namespace Utils

#else

namespace Utils {

Md5BlockFunction Md5BlocksTernaryLogic() {
    return nullptr;
}

}  // namespace Utils

#endif
