/*
 * Wraps an OpenSSL EVP digest context as an MD5 engine. Construction initialises the context,
 * Update feeds bytes, and Finish writes the 16-byte digest then reinitialises so the same object
 * can hash again.
 */
#include <openssl/evp.h>

#include "md5/Md5Engine.h"

namespace Utils {
namespace {

class OpenSslMd5 final : public Md5Engine {
public:
    OpenSslMd5() : context_(EVP_MD_CTX_new()) { Restart(); }

    bool Update(const unsigned char* bytes, size_t size) override {
        // ok_ is sticky: once init or any update fails, later updates are skipped and Finish
        // reports failure until a Restart succeeds.
        ok_ = ok_ && EVP_DigestUpdate(context_.get(), bytes, size) == 1;
        return ok_;
    }

    bool Finish(std::array<unsigned char, 16>& digest) override {
        unsigned int length = 0;
        const bool finished = ok_ &&
                              EVP_DigestFinal_ex(context_.get(), digest.data(), &length) == 1 &&
                              length == digest.size();
        Restart();
        return finished;
    }

private:
    struct ContextFree {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };

    // Fails where no MD5 is allowed (a FIPS configuration) or memory is short.
    void Restart() { ok_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) == 1; }

    std::unique_ptr<EVP_MD_CTX, ContextFree> context_;
    bool ok_ = false;
};

}  // namespace

std::unique_ptr<Md5Engine> MakeOpenSslMd5() {
    return std::make_unique<OpenSslMd5>();
}

}  // namespace Utils
