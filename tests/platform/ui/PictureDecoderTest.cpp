// The program's one picture decoder: what decodes, what is refused before
// decoding and why, and the same guards on the window icons.
#include <gtest/gtest.h>

#include <zlib.h>

#include <array>
#include <cstddef>
#include <string>

#include "TestPng.h"
#include "platform/Modules.h"
#include "platform/ui/Icon.h"
#include "platform/ui/PictureDecoder.h"

namespace quibex::test {
namespace {

using platform::ui::DecodePicture;
using platform::ui::PictureError;

std::span<const std::byte> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

std::string BigEndian(std::uint32_t value) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
    return out;
}

std::string LittleEndian(std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
    return out;
}

// An empty data chunk with its checksum: the decoder once copied from no
// buffer when the first data chunk was empty.
std::string EmptyDataChunk() {
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
    return BigEndian(0) + "IDAT" + BigEndian(static_cast<std::uint32_t>(crc));
}

// A 1×1 PNG whose header announces width × height.
std::string AnnouncingSize(std::uint32_t width, std::uint32_t height) {
    std::string png = MakeSolidPng(1, 1, 0xFF000000);
    png.replace(16, 4, BigEndian(width));  // width and height are bytes 16..23
    png.replace(20, 4, BigEndian(height));
    return png;
}

// A 2×1 uncompressed 24-bit BMP: a red pixel, then a blue one.
std::string TwoPixelBmp() {
    const std::string row = std::string("\x00\x00\xFF\xFF\x00\x00", 6) + std::string(2, '\0');
    std::string info = LittleEndian(40) + LittleEndian(2) + LittleEndian(1);
    info += std::string("\x01\x00\x18\x00", 4);  // one plane, 24 bits
    info += LittleEndian(0) + LittleEndian(static_cast<std::uint32_t>(row.size()));
    info += LittleEndian(2835) + LittleEndian(2835) + LittleEndian(0) + LittleEndian(0);
    const std::uint32_t offset = 14 + static_cast<std::uint32_t>(info.size());
    return "BM" + LittleEndian(offset + static_cast<std::uint32_t>(row.size())) + LittleEndian(0) +
           LittleEndian(offset) + info + row;
}

// The shape of a fuzzing finding: a JPEG whose start-of-frame segment
// announces more header bytes than follow. The JPEG header parser read past
// the end of such input when asked only for the picture's size.
std::string TruncatedJpegHeader() {
    return std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x10\x00\x10\x03\x01", 13);
}

TEST(PictureDecoder, RefusesWhatWouldHurtTheDecoderAndSaysWhy) {
    const std::string png = MakeSolidPng(3, 2, 0x801675FE);
    const std::size_t afterHeader = 8 + 25;  // signature, IHDR chunk
    struct Case {
        const char* what;
        std::string bytes;
        PictureError error;
    };
    const Case kCases[] = {
        {"a whole PNG", png, PictureError::None},
        {"an empty first data chunk",
         png.substr(0, afterHeader) + EmptyDataChunk() + png.substr(afterHeader),
         PictureError::None},
        // Only PNG reaches the decoder: the skin has nothing else, and the
        // other formats' parsers are attack surface.
        {"a 24-bit BMP", TwoPixelBmp(), PictureError::Undecodable},
        {"a JPEG header cut in its frame segment", TruncatedJpegHeader(),
         PictureError::Undecodable},
        {"a PNG signature cut short", png.substr(0, 7), PictureError::Undecodable},
        {"nothing", "", PictureError::NoBytes},
        {"text", "not a picture", PictureError::Undecodable},
        {"a data chunk announcing 2 GiB",
         png.substr(0, afterHeader) + BigEndian(0x7FFFFFF0) + "IDATabc",
         PictureError::ChunkPastTheEnd},
        {"5000×5000 pixels announced", AnnouncingSize(5000, 5000), PictureError::TooManyPixels},
        {"4097×4096 pixels announced", AnnouncingSize(4097, 4096), PictureError::TooManyPixels},
        // Within the limit, so the decoder itself finds the data missing.
        {"4096×4096 pixels announced", AnnouncingSize(4096, 4096), PictureError::Undecodable},
    };
    for (const Case& c : kCases) {
        const auto picture = DecodePicture(Bytes(c.bytes));
        EXPECT_EQ(picture.error, c.error)
            << c.what << ": " << platform::ui::DescribePictureError(picture.error);
        EXPECT_EQ(picture.rgba != nullptr, c.error == PictureError::None) << c.what;
    }
}

TEST(PictureDecoder, GivesStraightRgbaRowsTopFirst) {
    const std::string png =
        MakePng(2, 2, [](int x, int y) { return y == 0 ? 0x80C80000 : (x == 0 ? 0xFF0000FF : 0); });
    const auto picture = DecodePicture(Bytes(png));
    ASSERT_TRUE(picture.ok()) << platform::ui::DescribePictureError(picture.error);
    ASSERT_EQ(picture.width, 2);
    ASSERT_EQ(picture.height, 2);
    const std::uint8_t* p = picture.rgba.get();
    EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{200, 0, 0, 128}))
        << "colour of a translucent pixel is not premultiplied";
    EXPECT_EQ((std::array<int, 4>{p[8], p[9], p[10], p[11]}), (std::array<int, 4>{0, 0, 255, 255}))
        << "the second row starts with the opaque blue pixel";
}

// Icons go through the same decoder: a damaged icon resource gives no icon
// instead of a crash or a gigabyte reservation.
TEST(PictureDecoder, IconResourcesAreGuardedToo) {
    static const std::string good = MakeSolidPng(4, 4, 0xFF102030);
    static const std::string emptyFirstChunk =
        good.substr(0, 8 + 25) + EmptyDataChunk() + good.substr(8 + 25);
    static const std::string pastTheEnd = good.substr(0, 8 + 25) + BigEndian(0x7FFFFFF0) + "IDAT";
    static const std::string huge = AnnouncingSize(30000, 30000);
    [[maybe_unused]] static const platform::ResourceRegistration kIcons[] = {
        {L"ICON", 9101, good.data(), good.size()},
        {L"ICON", 9102, emptyFirstChunk.data(), emptyFirstChunk.size()},
        {L"ICON", 9103, pastTheEnd.data(), pastTheEnd.size()},
        {L"ICON", 9104, huge.data(), huge.size()},
    };
    struct Case {
        std::uint32_t id;
        bool loads;
    };
    const Case kCases[] = {{9101, true}, {9102, true}, {9103, false}, {9104, false}, {9199, false}};
    for (const Case& c : kCases) {
        const platform::ui::Surface icon = platform::ui::LoadIconResource(c.id, 4);
        ASSERT_EQ(!icon.isEmpty(), c.loads) << "icon " << c.id;
        if (c.loads) {
            EXPECT_EQ(icon.pixel(3, 3), 0xFF102030U) << "icon " << c.id;
        }
    }
}

}  // namespace
}  // namespace quibex::test
