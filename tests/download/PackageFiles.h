#pragma once
// Package files for download tests: deterministic, non-repeating bytes, so a
// misplaced range or a doubled block changes the digest.

#include <cstdint>
#include <filesystem>
#include <string>

namespace quibex::test {

std::string PackageBytes(size_t size, uint32_t seed = 1);
// Writes PackageBytes(size, seed) to `path` (folders created); returns the bytes.
std::string WritePackage(const std::filesystem::path& path, size_t size, uint32_t seed = 1);
std::string ReadBytes(const std::filesystem::path& path);
std::string Md5Hex(const std::string& bytes);

}  // namespace quibex::test
