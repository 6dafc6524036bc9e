/*
 * Computes an MD5 digest of streamed bytes through an engine chosen at construction, either
 * OpenSSL or a block engine built on the ternary-logic kernel, and renders it as lowercase hex.
 */
#include "utils/Md5Stream.h"

#include "md5/Md5Engine.h"

namespace Utils {

bool Md5KernelAvailable(Md5Kernel kernel) {
    // OpenSSL is reported as present regardless; the ternary-logic kernel counts only when its
    // block function resolves to non-null.
    return kernel == Md5Kernel::OpenSsl || Md5BlocksTernaryLogic() != nullptr;
}

Md5Kernel FastestMd5Kernel() {
    return Md5KernelAvailable(Md5Kernel::TernaryLogic) ? Md5Kernel::TernaryLogic
                                                       : Md5Kernel::OpenSsl;
}

Md5Stream::Md5Stream(Md5Kernel kernel)
    : engine_(kernel == Md5Kernel::TernaryLogic && Md5BlocksTernaryLogic() != nullptr
                  ? MakeBlockMd5(Md5BlocksTernaryLogic())
                  : MakeOpenSslMd5()) {}

Md5Stream::~Md5Stream() = default;

bool Md5Stream::Update(const void* data, size_t size) {
    return engine_->Update(static_cast<const unsigned char*>(data), size);
}

std::string Md5Stream::Hex() {
    std::array<unsigned char, 16> digest{};
    // An engine failure yields an empty string; success gives 32 characters, high nibble first, so
    // byte 0xA5 becomes "a5".
    if (!engine_->Finish(digest)) {
        return {};
    }
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : digest) {
        hex.push_back(kHexDigits[byte >> 4]);
        hex.push_back(kHexDigits[byte & 0x0F]);
    }
    return hex;
}

}  // namespace Utils
