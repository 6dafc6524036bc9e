#pragma once
// Puts a package together from its part files: the later parts are appended
// to the first one in large blocks. With `readBack`, every appended block is
// read back from the joined file and compared with the part's bytes, so the
// joined span is known to hold exactly what the parts held (and what a
// digest computed over the parts saw).

#include <functional>
#include <string>
#include <vector>

// Appends parts 1.. of `ansiPaths` to part 0; `copied(i)` is called after
// part i is appended. False when a part cannot be read, a block cannot be
// written, or (with `readBack`) the joined file does not give it back.
[[nodiscard]] bool AppendPartFiles(const std::vector<std::string>& ansiPaths, bool readBack,
                                   const std::function<void(size_t)>& copied);
