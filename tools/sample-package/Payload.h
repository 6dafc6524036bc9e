#pragma once
// The product files a package carries, appended to the installer program:
//   [entries...] [u64 offset of the first entry] [u32 entry count] "QBXPKG01"
// Each entry is [u32 name length] [name] [u64 size] [bytes]. An ELF program
// ignores bytes after its last segment, so the package still runs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quibex::sample {

struct PayloadFile {
    std::string name;  // file name inside the installation folder
    std::string bytes;
};

inline constexpr char kPayloadMagic[] = "QBXPKG01";

// The payload bytes to append after a program (trailer included).
std::string EncodePayload(const std::vector<PayloadFile>& files, uint64_t programSize);
// The files appended to `package`; nullopt when it carries no valid payload.
std::optional<std::vector<PayloadFile>> ReadPayload(const std::filesystem::path& package);

}  // namespace quibex::sample
