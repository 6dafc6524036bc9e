/*
 * Computes MD5 through OpenSSL's EVP interface. Data is fed with Update and read out with Hex, and
 * the same stream can then take the next input.
 */
#include "utils/Md5Stream.h"

#include <openssl/evp.h>

#include <array>

namespace Utils {

void Md5Stream::ContextFree::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Md5Stream::Md5Stream() : context_(EVP_MD_CTX_new()) {
    // ok_ records the first failure. Every later Update then fails without calling OpenSSL.
    ok_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) == 1;
}

Md5Stream::~Md5Stream() = default;

bool Md5Stream::Update(const void* data, size_t size) {
    ok_ = ok_ && EVP_DigestUpdate(context_.get(), data, size) == 1;
    return ok_;
}

// Lower-case hexadecimal, 32 characters for MD5, or empty after any failure.
std::string Md5Stream::Hex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int digestLength = 0;
    bool finished = ok_ && EVP_DigestFinal_ex(context_.get(), digest.data(), &digestLength) == 1;
    // Starts a fresh digest whether or not finishing worked, so the next input does not carry
    // state from this one.
    ok_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) == 1;
    if (!finished) {
        return {};
    }
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < digestLength; ++i) {
        hex.push_back(kHexDigits[digest[i] >> 4]);
        hex.push_back(kHexDigits[digest[i] & 0x0F]);
    }
    return hex;
}

}  // namespace Utils
