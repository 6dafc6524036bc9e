#pragma once
// PNG chunk checks before decoding, for what the decoder does not survive
// well: an empty first data chunk is handed to memcpy with no buffer behind
// it (empty data chunks carry nothing, so they are dropped beforehand), and
// a chunk length beyond the end is reserved before the data is looked for.
// No state; any thread.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace platform::ui {

// The PNG without its empty "IDAT" chunks, or none when it has none (or is
// no PNG): the caller then decodes the bytes as they are. A chunk whose
// length runs past the end stops the walk; the rest is copied unchanged.
// An empty data chunk is dropped even when its checksum is cut off.
std::optional<std::vector<std::byte>> WithoutEmptyDataChunks(std::span<const std::byte> png);

// True when a chunk of the PNG announces more data than the bytes hold: the
// decoder would reserve the announced length (up to 2 GiB) before it finds
// the data missing. False for anything that is no PNG.
bool HasChunkPastTheEnd(std::span<const std::byte> png);

}  // namespace platform::ui
