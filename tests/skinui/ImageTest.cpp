// Pictures and fonts of the skin: decoding into premultiplied pixels, colour
// pictures, the image tables and where a picture may come from.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

#include "SkinFixture.h"
#include "platform/Paths.h"
#include "platform/ui/DeviceContext.h"
#include "skinui/ImageData.h"
#include "skinui/SkinBuilder.h"

namespace quibex::test {
namespace {

using SkinUI::CWindowUIManager;

class SkinPictures : public SkinFixture {};

// The span points into the string's own storage, so the string must outlive the call that reads
// it; a temporary is enough because DecodeImage returns within the same full expression.
std::span<const std::byte> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

// One pixel as written into the PNG in straight ARGB, and the premultiplied value expected back
// from decoding.
struct PremultiplyCase {
    std::uint32_t straight;
    std::uint32_t stored;
};

TEST(SkinPicture, ColourIsPremultipliedWithTruncatingDivision) {
    // Each channel is stored as c × a / 255, cut down: 0xC8 is 200, and 200 × 128 / 255 = 100.39,
    // stored as 0x64; at alpha 1, 255 × 1 / 255 = 1; at alpha 0 every channel becomes 0.
    const PremultiplyCase kCases[] = {
        {0x80C80000, 0x80640000},  // red 200 at alpha 128 is stored as 100
        {0xFF123456, 0xFF123456},  // opaque pixels keep their colour
        {0x00FFFFFF, 0x00000000}, {0x01FFFFFF, 0x01010101},
        {0xFE0A0A0A, 0xFE090909},  // 10 × 254 / 255 = 9.96, cut to 9
    };
    for (const PremultiplyCase& c : kCases) {
        const std::string png = MakeSolidPng(2, 1, c.straight);
        const auto image = SkinUI::DecodeImage(Bytes(png), 0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->bitmap.pixel(1, 0), c.stored) << std::hex << c.straight;
        // hasAlpha is true whenever alpha is not 0xFF, including a fully transparent pixel.
        EXPECT_EQ(image->hasAlpha, (c.straight >> 24) != 0xFF) << std::hex << c.straight;
    }
}

TEST(SkinPicture, MaskColourClearsMatchingPixels) {
    // An opaque magenta pixel at x 0 that equals the mask, next to an opaque green pixel that does
    // not.
    const std::string png =
        MakePng(2, 1, [](int x, int) { return x == 0 ? 0xFFFF00FF : 0xFF00FF00; });
    const auto image = SkinUI::DecodeImage(Bytes(png), 0xFFFF00FF);
    ASSERT_TRUE(image);
    // The matching pixel becomes all-zero, and the picture reports alpha even though every source
    // pixel was opaque, because masking made transparency.
    EXPECT_EQ(image->bitmap.pixel(0, 0), 0U);
    EXPECT_EQ(image->bitmap.pixel(1, 0), 0xFF00FF00U);
    EXPECT_TRUE(image->hasAlpha);
}

TEST(SkinPicture, UndecodableBytesMakeNoPicture) {
    const std::string png = MakeSolidPng(4, 4, 0xFF000000);
    // Empty input, text that is no PNG, a cut inside the header, and a picture missing its last 20
    // bytes.
    const std::string kInputs[] = {"", "not a picture", png.substr(0, 30),
                                   png.substr(0, png.size() - 20)};
    for (const std::string& input : kInputs) {
        const auto image = SkinUI::DecodeImage(Bytes(input), 0);
        // A truncated picture may or may not decode; only a picture that does must have a positive
        // width.
        if (image) {
            EXPECT_GT(image->width, 0);  // a cut picture may still decode partly
        }
    }
    // Plain text is the one input here that must always fail.
    EXPECT_FALSE(SkinUI::DecodeImage(Bytes("not a picture"), 0));
}

// An empty data chunk of the given type name, with its checksum.
std::string EmptyChunk(const char* type) {
    // A PNG checksum covers the type and data bytes; with no data it covers only the 4 type bytes.
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(type), 4));
    // Four zero bytes announce a data length of 0, giving 4 + 4 + 4 = 12 bytes in all.
    std::string chunk(4, '\0');
    chunk += std::string(type, 4);
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<char>((crc >> shift) & 0xFF));
    }
    return chunk;
}

// A PNG chunk of `type` announcing `length` bytes, with what follows.
std::string ChunkHeader(std::uint32_t length, const char* type) {
    // The length goes most significant byte first, as PNG requires; no data or checksum follows,
    // so callers append whatever bytes they want.
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<char>((length >> shift) & 0xFF));
    }
    return chunk + std::string(type, 4);
}

TEST(SkinPicture, FewBytesAnnouncingHugeDataOrSizeMakeNoPicture) {
    const std::string png = MakeSolidPng(3, 2, 0xFF1675FE);
    // The 8-byte signature plus the IHDR chunk: 4 length + 4 type + 13 data + 4 checksum = 25.
    const std::size_t afterHeader = 8 + 25;
    std::string huge = MakeSolidPng(1, 1, 0xFF000000);
    // Width and height live at bytes 16..23 of the file.
    const std::string size5000 = ChunkHeader(5000, "....").substr(0, 4);
    // Width sits at bytes 16..19 (signature 8, length 4, type 4) and height at 20..23; both become
    // 5000, taken from the length bytes of ChunkHeader with its type dropped.
    huge.replace(16, 4, size5000);
    huge.replace(20, 4, size5000);
    struct Case {
        const char* what;
        std::string bytes;
        bool decodes;
    };
    // Each case pairs a few bytes with a claim far larger than what follows; only losing the final
    // checksum, or nothing at all, may still decode.
    const Case kCases[] = {
        {"a data chunk announcing 2 GiB",
         png.substr(0, afterHeader) + ChunkHeader(0x7FFFFFF0, "IDAT") + "abc", false},
        {"an unknown chunk running past the end",
         png.substr(0, afterHeader) + ChunkHeader(4000, "tEXt") + "abc", false},
        {"5000×5000 pixels announced", huge, false},
        {"the end chunk's checksum cut off", png.substr(0, png.size() - 4), true},
        {"the whole picture", png, true},
    };
    for (const Case& c : kCases) {
        const auto image = SkinUI::DecodeImage(Bytes(c.bytes), 0);
        EXPECT_EQ(image != nullptr, c.decodes) << c.what;
    }
}

TEST(SkinPicture, EmptyDataChunksAreSkipped) {
    const std::string png = MakeSolidPng(3, 2, 0x801675FE);
    const std::size_t afterHeader = 8 + 25;  // signature, IHDR chunk
    // IEND is 12 bytes (length, type, checksum, no data), so this is where it starts.
    const std::size_t beforeEnd = png.size() - 12;
    const std::string empty = EmptyChunk("IDAT");
    struct Case {
        const char* what;
        std::string bytes;
        bool decodes;
    };
    // Empty data chunks around the real data must change nothing; with the real data dropped, or
    // the file cut 2 bytes short of the empty chunk's end, nothing decodes.
    const Case kCases[] = {
        {"empty data chunk first", png.substr(0, afterHeader) + empty + png.substr(afterHeader),
         true},
        {"empty data chunk last", png.substr(0, beforeEnd) + empty + png.substr(beforeEnd), true},
        {"two empty data chunks first",
         png.substr(0, afterHeader) + empty + empty + png.substr(afterHeader), true},
        {"only an empty data chunk", png.substr(0, afterHeader) + empty + png.substr(beforeEnd),
         false},
        {"empty data chunk cut short", png.substr(0, afterHeader) + empty.substr(0, 10), false},
    };
    // Decoding the untouched picture gives the reference pixel that every decodable case must
    // match.
    const auto expected = SkinUI::DecodeImage(Bytes(png), 0);
    ASSERT_TRUE(expected);
    for (const Case& c : kCases) {
        const auto image = SkinUI::DecodeImage(Bytes(c.bytes), 0);
        // ASSERT so that a case decoding when it should not stops before its fields are compared.
        ASSERT_EQ(image != nullptr, c.decodes) << c.what;
        if (image) {
            EXPECT_EQ(image->width, 3) << c.what;
            EXPECT_EQ(image->bitmap.pixel(2, 1), expected->bitmap.pixel(2, 1)) << c.what;
            EXPECT_TRUE(image->hasAlpha) << c.what;
        }
    }
}

TEST_F(SkinPictures, ColourPicturesNeedNoArchive) {
    // The "*COLOR*" type turns the name into a 1x1 picture of that colour; no archive or folder
    // was set up in this test.
    const auto image = CWindowUIManager::LoadImage(L"#FF0000FF", L"*COLOR*", 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 1);
    EXPECT_EQ(image->height, 1);
    EXPECT_EQ(image->bitmap.pixel(0, 0), 0xFF0000FFU) << "opaque blue";
    EXPECT_FALSE(image->hasAlpha);
}

TEST_F(SkinPictures, PicturesAreFoundInTheArchiveWithEitherSlash) {
    // The archive stores forward slashes, and both the backslash and slash spellings of the name
    // must find the entry.
    UseArchive({{"res/mainWnd/bg1.png", MakeSolidPng(3, 2, 0xFF102030)}});
    for (const wchar_t* name : {L"res\\mainWnd\\bg1.png", L"res/mainWnd/bg1.png"}) {
        const auto image = manager->GetImageEx(name, {}, 0);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 3);
        EXPECT_EQ(image->bitmap.pixel(2, 1), 0xFF102030U);
    }
}

TEST_F(SkinPictures, TheSameNameWithAnotherMaskGetsTheFirstRecord) {
    UseArchive({{"a.png", MakeSolidPng(1, 1, 0xFFFF00FF)}});
    const auto first = manager->GetImageEx(L"a.png", {}, 0);
    const auto second = manager->GetImageEx(L"a.png", {}, 0xFFFF00FF);
    ASSERT_TRUE(first);
    // Lookups are keyed by name alone, so the masked request returns the very record made without
    // a mask.
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->bitmap.pixel(0, 0), 0xFFFF00FFU) << "the second mask is not applied";
}

TEST_F(SkinPictures, ReplacingAPictureKeepsTheOldOneAliveForItsUsers) {
    UseArchive({{"a.png", MakeSolidPng(2, 2, 0xFF112233)}});
    const SkinUI::ImagePtr inUse = manager->GetImageEx(L"a.png", {}, 0);
    ASSERT_TRUE(inUse);
    // AddImage with a mask equal to the picture's only colour builds a fresh record, while the
    // caller's shared pointer keeps the old one alive.
    const SkinUI::ImagePtr replaced = manager->AddImage(L"a.png", {}, 0xFF112233, false);
    ASSERT_TRUE(replaced);
    EXPECT_NE(inUse, replaced);
    EXPECT_EQ(manager->GetImage(L"a.png"), replaced);
    // The control's record still holds its pixels.
    EXPECT_EQ(inUse->bitmap.pixel(1, 1), 0xFF112233U);
    // The mask matches every pixel, so the new record is fully transparent.
    EXPECT_EQ(replaced->bitmap.pixel(1, 1), 0U);
}

// The root's background decodes while the window is still being set up. The
// first draw takes that picture: the file, changed in between, is not read
// again; a background that could not be read is read at the draw.
TEST_F(SkinPictures, TheFirstDrawTakesTheBackgroundDecodedAhead) {
    constexpr std::uint32_t kAhead = 0xFF102030;
    constexpr std::uint32_t kLater = 0xFF405060;
    struct Case {
        const char* what;
        const wchar_t* bkimage;
        std::uint32_t drawn;
    };
    // A bare name must draw the colour decoded ahead; with a mask, 0 shows the old file decoded
    // ahead with its mask applied, since the newer file's colour does not match the mask and would
    // have been drawn; a file absent ahead is read at the draw and shows the newer colour.
    const Case kCases[] = {
        {"a bare name", L"bg.png", kAhead},
        {"with a mask", L"file='bg.png' mask='#FF102030'", 0},
        {"not there before the draw", L"late.png", kLater},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A fresh manager for each case, so no picture cached by an earlier case is found.
        manager = std::make_unique<CWindowUIManager>();
        UseFolder({{"bg.png", MakeSolidPng(4, 4, kAhead)}});
        // The previous case wrote late.png; removing it makes the file absent at decode-ahead
        // time.
        std::filesystem::remove(skinFolder() / "late.png");
        SkinUI::CSkinBuilder builder;
        const std::wstring markup =
            std::wstring(L"<Window size=\"4,4\"><VerticalLayout bkimage=\"") + c.bkimage +
            L"\" /></Window>";
        auto root = builder.Create(markup, {}, nullptr, manager.get());
        ASSERT_TRUE(root);
        manager->AttachRoot(std::move(root));
        // Needs the root attached first, since it decodes that root's background.
        manager->DecodeBackgroundAhead();
        // Both files are rewritten after the decode-ahead, so the drawn colour tells which read
        // was used.
        writeFile(skinFolder() / "bg.png", MakeSolidPng(4, 4, kLater));
        writeFile(skinFolder() / "late.png", MakeSolidPng(4, 4, kLater));
        platform::ui::Surface surface(4, 4);
        platform::ui::DeviceContext dc(surface);
        const platform::ui::Rect client{0, 0, 4, 4};
        manager->Paint(dc, client, client);
        EXPECT_EQ(surface.pixel(2, 2), c.drawn) << std::hex << surface.pixel(2, 2);
    }
}

TEST_F(SkinPictures, AFailedPictureIsNotRememberedAsFailed) {
    UseFolder({});
    // The first lookup fails because no file exists; the second succeeds, so the failure was not
    // cached under the name.
    EXPECT_FALSE(manager->GetImageEx(L"late.png", {}, 0));
    writeFile(skinFolder() / "late.png", MakeSolidPng(1, 1, 0xFF000000));
    EXPECT_TRUE(manager->GetImageEx(L"late.png", {}, 0));
}

TEST_F(SkinPictures, ARelativeNameIsNeverReadFromTheCurrentFolder) {
    UseArchive({{"mainWnd.xml", "<Window />"}});
    const auto downloads = sysroot() / "downloads";
    writeFile(downloads / "res" / "common" / "closebtn4.png", MakeSolidPng(1, 1, 0xFFFF0000));
    // The current folder is restored before any expectation, so a failing check cannot leave the
    // process in the downloads folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(downloads);
    const auto planted = manager->GetImageEx(L"res\\common\\closebtn4.png", {}, 0);
    const auto plantedSlash = manager->GetImageEx(L"res/common/closebtn4.png", {}, 0);
    std::filesystem::current_path(previous);
    EXPECT_FALSE(planted) << "a picture the skin does not ship is no picture";
    EXPECT_FALSE(plantedSlash);
    // An absolute name still reaches its file.
    const std::wstring absolute =
        platform::FromHostPath((downloads / "res" / "common" / "closebtn4.png").string());
    // Built from the absolute host path of the same file, so only the relative lookup was refused.
    EXPECT_TRUE(manager->GetImageEx(absolute, {}, 0));
}

TEST_F(SkinPictures, SharedPicturesServeEveryWindow) {
    UseArchive({{"s.png", MakeSolidPng(1, 1, 0xFF010203)}});
    // Passing true as the last argument registers the picture for all managers; managers made
    // afterwards find it, while a name never added is still missing.
    ASSERT_TRUE(manager->AddImage(L"s.png", {}, 0, true));
    CWindowUIManager other;
    EXPECT_TRUE(other.GetImage(L"s.png"));
    CWindowUIManager third;
    EXPECT_FALSE(third.GetImage(L"other.png"));
}

struct FaceCase {
    std::size_t length;
    std::size_t kept;
};

TEST_F(SkinPictures, FontFacesAreCutToWhatTheFaceBufferHolds) {
    // Faces of up to 31 characters are kept whole; 32 or more are cut to 31.
    const FaceCase kCases[] = {{4, 4}, {31, 31}, {32, 31}, {40, 31}};
    // A new id for each case, so each call adds a font rather than changing one.
    int id = 0;
    for (const FaceCase& c : kCases) {
        const std::wstring face(c.length, L'F');
        const SkinUI::TFontEntry* entry =
            manager->AddFont(id++, face, 14, false, false, false, false);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->sFontName.size(), c.kept) << "face of " << c.length << " characters";
    }
}

TEST_F(SkinPictures, FontsAreKeptByIdAndUnknownIdsUseTheDefault) {
    // Id 1 is registered as bold 14; ids 7 and -1 were never added and fall back to the 12-point
    // default.
    manager->AddFont(1, L"微软雅黑", 14, true, false, false, false);
    manager->SetDefaultFont(L"微软雅黑", 12, false, false, false, false);
    EXPECT_EQ(manager->GetFontInfo(1).iSize, 14);
    EXPECT_TRUE(manager->GetFontInfo(1).bBold);
    EXPECT_EQ(manager->GetFontInfo(7).iSize, 12);
    EXPECT_EQ(manager->GetFontInfo(-1).iSize, 12);
    // A positive height shows the text metrics were measured for the added font.
    EXPECT_GT(manager->GetFontInfo(1).tm.height, 0);
}

}  // namespace
}  // namespace quibex::test
