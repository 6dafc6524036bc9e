#pragma once
// The two ways Md5Stream computes a digest: OpenSSL's, everywhere, and our
// own padding and buffering around a block function where the processor has
// a faster one than OpenSSL uses.

#include <array>
#include <cstddef>
#include <memory>

#include "md5/Md5Blocks.h"

namespace Utils {

class Md5Engine {
public:
    virtual ~Md5Engine() = default;
    // False once the digest has failed.
    virtual bool Update(const unsigned char* bytes, size_t size) = 0;
    // The digest's 16 bytes, false when it failed; either way the engine
    // then starts a new digest.
    virtual bool Finish(std::array<unsigned char, 16>& digest) = 0;
};

std::unique_ptr<Md5Engine> MakeOpenSslMd5();
std::unique_ptr<Md5Engine> MakeBlockMd5(Md5BlockFunction blocks);

}  // namespace Utils
