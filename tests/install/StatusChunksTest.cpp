// The bytes of a child's output on their way to the status parser.

#include <gtest/gtest.h>

#include <string>

#include "install/StatusChunks.h"

namespace quibex::test {
namespace {

// The Windows code page number for UTF-8.
constexpr int kUtf8 = 65001;

TEST(StatusChunks, AFullReadHoldsItsCutLineForTheNextRead) {
    // The note line is 5 + 994 + 1 = 1000 bytes, so the first 1024-byte read ends 24 bytes into
    // the path line.
    std::string note = "Note=" + std::string(1000 - 6, 'x') + "\n";
    std::string path = "InstPath=C:\\Program Files\\Quibex\n";
    std::string first = note + path.substr(0, 1024 - note.size());
    ASSERT_EQ(first.size(), 1024u);
    std::string second = path.substr(1024 - note.size()) + "State=Success\n";
    StatusChunks chunks;
    // A read that fills the whole 1024 bytes returns only its complete lines and keeps the cut
    // line for the next read.
    EXPECT_EQ(chunks.Take(first.data(), 1024, kUtf8), std::wstring(note.begin(), note.end()))
        << "the cut line waits for the rest";
    EXPECT_EQ(chunks.Take(second.data(), static_cast<uint32_t>(second.size()), kUtf8),
              L"InstPath=C:\\Program Files\\Quibex\nState=Success\n");
}

TEST(StatusChunks, AShortReadIsParsedAsItStands) {
    std::string bytes = "Progress=0.5\nInstPa";
    StatusChunks chunks;
    EXPECT_EQ(chunks.Take(bytes.data(), static_cast<uint32_t>(bytes.size()), kUtf8),
              L"Progress=0.5\nInstPa");
    // A short read returns even a partial last line, so nothing is left for Rest.
    EXPECT_EQ(chunks.Rest(kUtf8), L"");
}

TEST(StatusChunks, AMultiByteCharacterCutByAFullReadStaysWhole) {
    std::string full(1022, 'a');
    // "Message=" plus 1013 letters plus a newline makes 1022 bytes of whole lines; the next two
    // bytes start another line.
    full = "Message=" + full.substr(0, 1022 - 8 - 1) + "\n";  // 1022 bytes of whole lines
    std::string chinese = "Message=\xE4\xBD\xA0";             // "你" in UTF-8
    std::string first = full.substr(0, 1022) + chinese.substr(0, 2);
    ASSERT_EQ(first.size(), 1024u);
    StatusChunks chunks;
    std::wstring a = chunks.Take(first.data(), 1024, kUtf8);
    std::string rest = chinese.substr(2) + "\xE5\xA5\xBD\n";  // ...and "好"
    std::wstring b = chunks.Take(rest.data(), static_cast<uint32_t>(rest.size()), kUtf8);
    // Only the 1022 bytes of whole lines come back; the two bytes of the started line wait for the
    // next read.
    EXPECT_EQ(a.size(), 1022u);
    EXPECT_EQ(b, L"Message=\x4F60\x597D\n");
}

TEST(StatusChunks, TakesAReadOnlyUpToItsFirstZeroByte) {
    // Everything after the first zero byte of the read is dropped.
    std::string bytes = std::string("State=Success\n") + '\0' + "Error=after the zero\n";
    StatusChunks chunks;
    EXPECT_EQ(chunks.Take(bytes.data(), static_cast<uint32_t>(bytes.size()), kUtf8),
              L"State=Success\n");
}

TEST(StatusChunks, ALineTheCodePageCannotDecodeDoesNotTakeTheVerdictAlong) {
    std::string bytes = "Message=\xFF\xFE broken\nState=Fail\n";
    StatusChunks chunks;
    std::wstring text = chunks.Take(bytes.data(), static_cast<uint32_t>(bytes.size()), kUtf8);
    // The line that cannot be decoded must not swallow the State=Fail line after it.
    EXPECT_NE(text.find(L"State=Fail\n"), std::wstring::npos) << "got: " << text.size();
    EXPECT_EQ(text.substr(0, 8), L"Message=");
}

// Code pages 0, 65001 and 936 can be decoded, while -5 and 123456 cannot.
TEST(StatusChunks, KnowsWhichCodePagesItCanDecode) {
    EXPECT_TRUE(StatusChunks::CanDecode(0));
    EXPECT_TRUE(StatusChunks::CanDecode(65001));
    EXPECT_TRUE(StatusChunks::CanDecode(936));
    EXPECT_FALSE(StatusChunks::CanDecode(-5));
    EXPECT_FALSE(StatusChunks::CanDecode(123456));
}

}  // namespace
}  // namespace quibex::test
