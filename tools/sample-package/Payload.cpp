/*
 * Writes and reads the payload appended to a package program. EncodePayload lays out each file as
 * a length-prefixed name and size-prefixed bytes, followed by a trailer: programSize as the offset
 * of the first entry, the entry count, and the magic. ReadPayload loads the whole file, checks the
 * magic, reads the trailer and walks the entries from that offset. Put and Get store and load
 * integers little-endian.
 */
#include "Payload.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace quibex::sample {

namespace {

constexpr size_t kMagicBytes = sizeof kPayloadMagic - 1;
// The trailer holds the 8-byte offset, the 4-byte count and the magic without its terminating
// null.
constexpr size_t kTrailerBytes = 8 + 4 + kMagicBytes;

template <typename T>
void Put(std::string& out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) {
        out += static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
    }
}

template <typename T>
bool Get(const std::string& in, size_t& at, T* value) {
    // Written as two tests so that an `at` beyond the end fails before the subtraction could wrap.
    if (in.size() < at || in.size() - at < sizeof(T)) {
        return false;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
        v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    }
    at += sizeof(T);
    *value = static_cast<T>(v);
    return true;
}

}  // namespace

std::string EncodePayload(const std::vector<PayloadFile>& files, uint64_t programSize) {
    std::string out;
    for (const auto& file : files) {
        Put<uint32_t>(out, static_cast<uint32_t>(file.name.size()));
        out += file.name;
        Put<uint64_t>(out, file.bytes.size());
        out += file.bytes;
    }
    Put<uint64_t>(out, programSize);
    Put<uint32_t>(out, static_cast<uint32_t>(files.size()));
    out.append(kPayloadMagic, kMagicBytes);
    return out;
}

std::optional<std::vector<PayloadFile>> ReadPayload(const std::filesystem::path& package) {
    std::ifstream in(package, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kTrailerBytes ||
        std::memcmp(bytes.data() + bytes.size() - kMagicBytes, kPayloadMagic, kMagicBytes) != 0) {
        return std::nullopt;
    }
    size_t at = bytes.size() - kTrailerBytes;
    uint64_t offset = 0;
    uint32_t count = 0;
    // The offset may point anywhere up to the end of the file; the entry walk below checks every
    // field against `end`, the start of the trailer.
    if (!Get(bytes, at, &offset) || !Get(bytes, at, &count) || offset > bytes.size()) {
        return std::nullopt;
    }
    size_t end = bytes.size() - kTrailerBytes;
    at = static_cast<size_t>(offset);
    std::vector<PayloadFile> files;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t nameLength = 0;
        uint64_t size = 0;
        // `at > end` rejects a length prefix that reached into the trailer. Each length is
        // compared with the room left before the trailer rather than added to `at`, so a huge
        // value cannot overflow. A count larger than the entries present fails here instead of
        // reading the trailer as file data.
        if (!Get(bytes, at, &nameLength) || at > end || end - at < nameLength) {
            return std::nullopt;
        }
        PayloadFile file;
        file.name = bytes.substr(at, nameLength);
        at += nameLength;
        if (!Get(bytes, at, &size) || at > end || end - at < size) {
            return std::nullopt;
        }
        file.bytes = bytes.substr(at, static_cast<size_t>(size));
        at += static_cast<size_t>(size);
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace quibex::sample
