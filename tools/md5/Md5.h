#pragma once
// MD5 as 32 lower-case hexadecimal digits, for the tools, the tests and the
// benchmarks: an independent check on the installer's own Utils::FileMd5,
// which the product code uses.

#include <filesystem>
#include <string>
#include <string_view>

namespace quibex::tools {

// The digest of the bytes.
std::string Md5Hex(std::string_view bytes);

// The digest of a file's content; "" when the file cannot be read.
std::string Md5OfFile(const std::filesystem::path& file);

}  // namespace quibex::tools
