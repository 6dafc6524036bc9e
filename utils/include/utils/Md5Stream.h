#pragma once
// An MD5 digest (RFC 1321) fed piece by piece, for data that arrives or is
// read in blocks. One owner, one thread at a time.

#include <cstddef>
#include <memory>
#include <string>

namespace Utils {

// What computes the digest. Both give the same digest and differ only in
// speed; the fastest available one is the default.
enum class Md5Kernel {
    OpenSsl,
    TernaryLogic,  // our own, for x86-64 processors with AVX-512VL
};

bool Md5KernelAvailable(Md5Kernel kernel);
Md5Kernel FastestMd5Kernel();

class Md5Engine;

class Md5Stream {
public:
    // A kernel this machine lacks falls back to OpenSSL's.
    explicit Md5Stream(Md5Kernel kernel = FastestMd5Kernel());
    ~Md5Stream();
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;

    // Adds `size` bytes; false once the digest has failed.
    bool Update(const void* data, size_t size);
    // Ends the digest: 32 lower-case hexadecimal digits ("%02x" per byte), or
    // empty when it failed. Feeding again afterwards starts a new digest.
    std::string Hex();

private:
    std::unique_ptr<Md5Engine> engine_;
};

}  // namespace Utils
