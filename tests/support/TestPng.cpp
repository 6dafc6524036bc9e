/*
 * Builds a PNG byte string in memory. Each row becomes a zero filter byte followed by its pixels
 * as R, G, B, A bytes, and all rows are zlib-compressed into one IDAT. AppendChunk frames every
 * chunk with a big-endian length, its four-letter type and a CRC-32.
 */
#include "TestPng.h"

#include <zlib.h>

namespace quibex::test {
namespace {

// Most significant byte first, as PNG lengths, sizes and CRCs require: 0x01020304 appends 01 02 03
// 04.
void AppendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void AppendChunk(std::string& out, const char* type, const std::string& data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so the two are joined before
    // hashing; `type` must point at four chars.
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    AppendBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::string MakePng(int width, int height, const std::function<std::uint32_t(int, int)>& pixel) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = pixel(x, y);
            raw.push_back(static_cast<char>((argb >> 16) & 0xFF));
            raw.push_back(static_cast<char>((argb >> 8) & 0xFF));
            raw.push_back(static_cast<char>(argb & 0xFF));
            // Alpha is the top byte of argb but the last byte in the file: 0x80FF0000 gives FF 00
            // 00 80.
            raw.push_back(static_cast<char>(argb >> 24));
        }
    }
    // compressBound gives the worst-case output size; compress lowers packedSize to the bytes it
    // wrote, and resize trims the string to that.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    // The eight-byte PNG signature, given with its length because it contains a zero-free but
    // non-ASCII byte and control characters.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    AppendBigEndian(header, static_cast<std::uint32_t>(width));
    AppendBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", "");
    return png;
}

std::string MakeSolidPng(int width, int height, std::uint32_t argb) {
    return MakePng(width, height, [argb](int, int) { return argb; });
}

}  // namespace quibex::test
