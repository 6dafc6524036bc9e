/*
 * Computes MD5 digests through OpenSSL's EVP interface and turns them into lower-case hex with
 * HexDigest. Md5Hex digests a buffer in one call, while Md5OfFile feeds a file into a digest
 * context in reads of 1 MiB. Both return an empty string when a step fails.
 */
#include "Md5.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>
#include <vector>

namespace quibex::tools {

namespace {

constexpr size_t kReadBytes = 1 << 20;

// Each byte becomes two digits, high nibble first: 0xAB gives "ab".
std::string HexDigest(const unsigned char* digest, unsigned int size) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < size; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0xF];
    }
    return text;
}

}  // namespace

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1) {
        return "";
    }
    return HexDigest(digest, size);
}

std::string Md5OfFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "";
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
        return "";
    }
    std::vector<char> buffer(kReadBytes);
    // The last read may be short, and gcount still passes on its bytes; the loop stops at end of
    // file or on a read error, and only end of file counts as success.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0) {
            EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(in.gcount()));
        }
    }
    if (!in.eof()) {
        return "";
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(context.get(), digest, &size);
    return HexDigest(digest, size);
}

}  // namespace quibex::tools
