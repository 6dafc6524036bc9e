// The PNG chunk checks made before decoding: which files announce more data
// than they hold, and which empty data chunks are dropped.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "PngChunks.h"
#include "TestPng.h"

namespace quibex::test {
namespace {

std::span<const std::byte> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

// Writes a big-endian four-byte length and the four-character type, then rest as given; the length
// can claim more or fewer bytes than rest holds, and no checksum is computed.
std::string Chunk(std::uint32_t length, const char* type, const std::string& rest) {
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    return chunk + std::string(type, 4) + rest;
}

TEST(PngChunks, ChunksAnnouncingMoreThanTheFileHolds) {
    const std::string png = MakeSolidPng(2, 2, 0xFF102030);
    // head is the 8-byte signature plus the 25-byte header chunk: 4 length, 4 type, 13 data and 4
    // checksum bytes.
    const std::string head = png.substr(0, 8 + 25);
    struct Case {
        const char* what;
        std::string bytes;
        bool pastTheEnd;
    };
    // The boundary cases: length 3 with "abc" fits exactly, while 4 overruns by one byte. A
    // cut-off final checksum, input that is not PNG, and a file with only the signature all report
    // false.
    const Case kCases[] = {
        {"a whole picture", png, false},
        {"its end chunk's checksum cut off", png.substr(0, png.size() - 4), false},
        {"data chunk of 2 GiB", head + Chunk(0x7FFFFFF0, "IDAT", "abc"), true},
        {"data chunk one byte longer than the rest", head + Chunk(4, "IDAT", "abc"), true},
        {"data chunk exactly as long as the rest", head + Chunk(3, "IDAT", "abc"), false},
        {"text chunk past the end", head + Chunk(100, "tEXt", "short"), true},
        {"no PNG at all", "GIF89a" + std::string(100, '\xFF'), false},
        {"only the signature", png.substr(0, 8), false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(platform::ui::HasChunkPastTheEnd(Bytes(c.bytes)), c.pastTheEnd) << c.what;
    }
}

TEST(PngChunks, OnlyEmptyDataChunksAreDropped) {
    const std::string png = MakeSolidPng(2, 2, 0xFF102030);
    const std::string head = png.substr(0, 8 + 25);
    const std::string tail = png.substr(8 + 25);
    // "CRC!" fills the checksum slot; this test expects a chunk to be dropped without a valid
    // checksum.
    const std::string empty = Chunk(0, "IDAT", "CRC!");
    EXPECT_FALSE(platform::ui::WithoutEmptyDataChunks(Bytes(png))) << "nothing to drop";
    EXPECT_FALSE(
        platform::ui::WithoutEmptyDataChunks(Bytes(head + Chunk(0, "tEXt", "CRC!") + tail)))
        << "other empty chunks stay";
    // Empty data chunks are removed both after the header and after the end chunk, and the rest
    // matches the original byte for byte; when nothing is dropped the result is empty.
    const auto dropped = platform::ui::WithoutEmptyDataChunks(Bytes(head + empty + tail + empty));
    ASSERT_TRUE(dropped);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dropped->data()), dropped->size()), png);
}

}  // namespace
}  // namespace quibex::test
