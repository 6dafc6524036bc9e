#pragma once
// Puts a package together from its part files: the later parts are appended
// to the first one in large blocks. Each part must still be the file its
// writer wrote (device and inode), so nothing put under a part's name is
// joined in. With `readBack`, every appended block is read back from the
// joined file and compared with the part's bytes, so the joined span is
// known to hold exactly what the parts held (and what a digest computed over
// the parts saw).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"

struct PartFile {
    std::string ansiPath;
    platform::FileIdentity written;  // the file its writer held
};

// Appends parts 1.. to part 0; `copied(i)` is called after part i is
// appended; `joined` receives the joined file as its descriptor sees it.
// False when a part is not its writer's file or cannot be read, a block
// cannot be written, or (with `readBack`) the joined file does not give it
// back.
[[nodiscard]] bool AppendPartFiles(const std::vector<PartFile>& parts, bool readBack,
                                   std::optional<platform::FileIdentity>* joined,
                                   const std::function<void(size_t)>& copied);
