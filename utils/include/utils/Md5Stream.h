#pragma once
// An MD5 digest (RFC 1321) fed piece by piece, for data that arrives or is
// read in blocks. One owner, one thread at a time.

#include <cstddef>
#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace Utils {

class Md5Stream {
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;

    // Adds `size` bytes; false once the digest has failed.
    bool Update(const void* data, size_t size);
    // Ends the digest: 32 lower-case hexadecimal digits ("%02x" per byte), or
    // empty when it failed. Feeding again afterwards starts a new digest.
    std::string Hex();

private:
    struct ContextFree {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, ContextFree> context_;
    bool ok_ = false;
};

}  // namespace Utils
