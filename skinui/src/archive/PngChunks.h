#pragma once
// PNG chunk surgery before decoding. The decoder hands an empty first data
// chunk to memcpy with no buffer behind it; empty data chunks carry nothing,
// so they are dropped beforehand. No state; any thread.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace SkinUI {

// The PNG without its empty "IDAT" chunks, or none when it has none (or is
// no PNG): the caller then decodes the bytes as they are. A chunk whose
// length runs past the end stops the walk; the rest is copied unchanged.
// An empty data chunk is dropped even when its checksum is cut off.
std::optional<std::vector<std::byte>> WithoutEmptyDataChunks(std::span<const std::byte> png);

}  // namespace SkinUI
