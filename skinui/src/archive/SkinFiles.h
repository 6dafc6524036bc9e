#pragma once
// Where a skin file's bytes come from: loose files under the resource path,
// the open skin archive, or a resource of the executable. Markup reading
// reports the exact error texts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace SkinUI {

inline constexpr std::size_t kMaxMarkupFileBytes = 4194304;

struct SkinFileResult {
    std::vector<std::byte> bytes;
    std::wstring error;  // empty on success
};

// A markup file by its name relative to the skin's root.
SkinFileResult ReadMarkupFile(std::wstring_view name);
// A markup description compiled into the executable as a resource.
SkinFileResult ReadMarkupResource(std::uint32_t id, std::wstring_view type);

// A picture file's bytes from the skin (loose or archived); nullopt when the
// skin does not hold it.
std::optional<std::vector<std::byte>> ReadSkinPicture(std::wstring_view name);

// "C:\x", "\\server\x", "\x": names that do not depend on the current folder.
bool IsAbsoluteWindowsPath(std::wstring_view path);

}  // namespace SkinUI
