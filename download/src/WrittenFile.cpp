#include "WrittenFile.h"

#include <vector>

#include "utils/Md5Stream.h"

namespace {

constexpr size_t kReadBlockBytes = 1 << 20;

}  // namespace

std::optional<std::string> DigestOfWrittenFile(const std::string& ansiPath,
                                               const platform::FileIdentity& written) {
    platform::OwnedFile file(platform::OpenFile(ansiPath.c_str(), "rb"));
    if (!file) {
        return std::nullopt;
    }
    std::optional<platform::FileIdentity> opened = platform::IdentifyOpenFile(file.get());
    if (!opened || !(*opened == written)) {
        return std::nullopt;
    }
    Utils::Md5Stream md5;
    std::vector<unsigned char> block(kReadBlockBytes);
    uint64_t total = 0;
    while (size_t got = std::fread(block.data(), 1, block.size(), file.get())) {
        if (!md5.Update(block.data(), got)) {
            // A digest failure gives an empty string rather than nullopt, so the caller sees an
            // unreadable file, not another file.
            return std::string();
        }
        total += got;
    }
    // A read error, or a count other than the recorded size, also gives an empty string. For
    // example, 1000 bytes read when 1024 were recorded.
    if (std::ferror(file.get()) != 0 || total != written.size) {
        return std::string();
    }
    return md5.Hex();
}

bool IsWrittenFile(const std::string& ansiPath, const platform::FileIdentity& written) {
    std::optional<platform::FileIdentity> named = platform::IdentifyFileNarrow(ansiPath.c_str());
    // Goes by the name rather than a descriptor, so a rename or replacement after the digest is
    // caught.
    return named && *named == written;
}
