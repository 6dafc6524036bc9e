#pragma once
// MD5 of a file as 32 lower-case hexadecimal digits.

#include <filesystem>
#include <string>

namespace quibex::tools {

// "" when the file cannot be read.
std::string Md5OfFile(const std::filesystem::path& file);

}  // namespace quibex::tools
