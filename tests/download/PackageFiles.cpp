/*
 * Produces a deterministic byte sequence from a 64-bit xorshift generator seeded by `seed`, writes
 * it as a package file, and reads whole files back for byte-for-byte comparison.
 */
#include "PackageFiles.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace quibex::test {

std::string PackageBytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    uint64_t state = 0x9E3779B97F4A7C15ULL ^ seed;
    // Each step emits the 8 bytes of the state; the last step copies only what is left, e.g. size
    // 10 copies 8 bytes, then 2.
    for (size_t i = 0; i < size; i += sizeof state) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(&bytes[i], &state, std::min(sizeof state, size - i));
    }
    return bytes;
}

std::string WritePackage(const std::filesystem::path& path, size_t size, uint32_t seed) {
    std::filesystem::create_directories(path.parent_path());
    std::string bytes = PackageBytes(size, seed);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        return "";
    }
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

}  // namespace quibex::test
