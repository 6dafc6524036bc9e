#pragma once
// Reads a 7z archive held in memory with libarchive, for tests of the skin
// archive: every file with its path as stored and its whole content.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace skintest {

struct ArchiveFile {
    std::string path;  // as stored, "/" between folders
    std::string data;
    bool isDirectory = false;
};

struct ArchiveContents {
    bool ok = false;
    std::string error;
    std::string format;  // libarchive's name of the format, e.g. "7-Zip"
    std::vector<ArchiveFile> files;

    // The first file whose path equals name ignoring ASCII case once every
    // "\" is read as "/"; the way the skin framework looks pictures up.
    [[nodiscard]] const ArchiveFile* find(const std::string& name) const;
};

[[nodiscard]] ArchiveContents ReadArchive(std::span<const std::byte> bytes);

}  // namespace skintest
