/*
 * Walks the chunks that follow the signature, each framed by a four-byte big-endian length, a
 * four-byte type and a four-byte checksum. One walk only reports a length that overruns the bytes.
 * The other copies chunks into a new buffer, skips empty data chunks, and copies whatever it
 * cannot frame unchanged. Both walks stop once fewer than eight bytes remain.
 */
#include "PngChunks.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform::ui {
namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kLengthAndType = 8;
constexpr std::size_t kChunkFrame = 12;  // length, type, CRC

// The caller guarantees four bytes; 00 00 00 0D reads as 13.
std::uint32_t BigEndian(std::span<const std::byte> bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | std::to_integer<std::uint32_t>(bytes[i]);
    }
    return value;
}

bool IsEmptyDataChunk(std::span<const std::byte> chunk) {
    const auto type = chunk.subspan(4, 4);
    return BigEndian(chunk) == 0 && std::to_integer<char>(type[0]) == 'I' &&
           std::to_integer<char>(type[1]) == 'D' && std::to_integer<char>(type[2]) == 'A' &&
           std::to_integer<char>(type[3]) == 'T';
}

bool IsPng(std::span<const std::byte> bytes) {
    return bytes.size() >= kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), bytes.begin(),
                      [](unsigned char a, std::byte b) { return std::byte{a} == b; });
}

}  // namespace

bool HasChunkPastTheEnd(std::span<const std::byte> png) {
    if (!IsPng(png)) {
        return false;
    }
    std::size_t pos = kSignature.size();
    // pos never passes the end, because each step adds at most what is left, so the subtraction
    // cannot wrap. With 28 bytes and a 5-byte chunk, pos goes from 8 to 25 and the walk ends with
    // 3 bytes over.
    while (png.size() - pos >= kLengthAndType) {
        const std::uint64_t length = BigEndian(png.subspan(pos));
        const std::size_t left = png.size() - pos - kLengthAndType;
        if (length > left) {
            return true;
        }
        // The checksum may be cut off at the very end; the decoder stops at
        // the end chunk before reading it.
        pos += kLengthAndType + static_cast<std::size_t>(length) +
               std::min<std::size_t>(4, left - static_cast<std::size_t>(length));
    }
    return false;
}

std::optional<std::vector<std::byte>> WithoutEmptyDataChunks(std::span<const std::byte> png) {
    if (!IsPng(png)) {
        return std::nullopt;
    }
    std::vector<std::byte> kept(png.begin(), png.begin() + kSignature.size());
    bool dropped = false;
    std::size_t pos = kSignature.size();
    while (png.size() - pos >= kLengthAndType) {
        const std::size_t left = png.size() - pos;
        if (IsEmptyDataChunk(png.subspan(pos))) {
            // Dropped even when its checksum is cut off: the decoder copies
            // the empty data before it looks at the checksum.
            dropped = true;
            pos += std::min(left, kChunkFrame);
            continue;
        }
        const std::uint64_t length = BigEndian(png.subspan(pos));
        // A chunk that does not fit with its frame stops the walk, and the remaining bytes are
        // copied as they are below.
        if (left < kChunkFrame || length > left - kChunkFrame) {
            break;
        }
        const auto chunk = png.subspan(pos, static_cast<std::size_t>(length) + kChunkFrame);
        kept.insert(kept.end(), chunk.begin(), chunk.end());
        pos += chunk.size();
    }
    // When nothing was dropped, no copy is returned, so the caller decodes the original bytes.
    if (!dropped) {
        return std::nullopt;
    }
    kept.insert(kept.end(), png.begin() + static_cast<std::ptrdiff_t>(pos), png.end());
    return kept;
}

}  // namespace platform::ui
