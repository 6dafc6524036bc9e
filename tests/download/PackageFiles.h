#pragma once
// Package files for download tests: deterministic, non-repeating bytes, so a
// misplaced range or a doubled block changes the digest.

#include <cstdint>
#include <filesystem>
#include <string>

#include "Md5.h"

namespace quibex::test {

std::string PackageBytes(size_t size, uint32_t seed = 1);
// Writes PackageBytes(size, seed) to `path` (folders created); returns the bytes.
std::string WritePackage(const std::filesystem::path& path, size_t size, uint32_t seed = 1);
std::string ReadBytes(const std::filesystem::path& path);
using quibex::tools::Md5Hex;

}  // namespace quibex::test
