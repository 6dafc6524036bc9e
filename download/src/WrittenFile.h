#pragma once
// The digest must cover the very file that runs. The transfer notes which
// file it wrote (device, inode and size, through its own descriptor); the
// package is hashed through a descriptor that is checked to be that file, and
// its name is checked to still be that file once the digest is known.

#include <optional>
#include <string>

#include "platform/Files.h"

// The MD5 of the file named `ansiPath`, read through one descriptor; nullopt
// when the name does not lead to the `written` file (another file, a link, a
// size that changed). Empty when the file cannot be read to its end.
std::optional<std::string> DigestOfWrittenFile(const std::string& ansiPath,
                                               const platform::FileIdentity& written);
// The name `ansiPath` is the `written` file itself, with its size.
[[nodiscard]] bool IsWrittenFile(const std::string& ansiPath,
                                 const platform::FileIdentity& written);
