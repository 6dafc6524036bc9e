#pragma once
// Real 7z archives made in memory for tests, fuzz targets and benchmarks,
// through libarchive's writer. No GoogleTest: a failure is an empty answer.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quibex::test {

using PackedFile = std::pair<std::string, std::string>;  // UTF-8 name, bytes

struct SevenZipOptions {
    const char* compression = "lzma2";  // "copy", "deflate", "lzma2", ...
    const char* level = nullptr;        // "1" to "9"; the writer's default when none
};

// A 7z archive holding the files in order; names ending in "/" are folder
// entries. None when the writer refuses the options or an entry.
std::optional<std::string> PackSevenZip(const std::vector<PackedFile>& files,
                                        const SevenZipOptions& options = {});

}  // namespace quibex::test
