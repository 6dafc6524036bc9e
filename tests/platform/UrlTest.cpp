#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"
#include "platform/Url.h"

namespace {

TEST(UrlTest, HexDigitsOfEitherCaseAndNothingElse) {
    struct DigitCase {
        char c;
        int value;
    };
    // Any non-hex character, the NUL byte included, gives -1 rather than an error.
    const DigitCase kCases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10},
                                {'F', 15}, {'g', -1}, {'G', -1}, {'%', -1}, {'\0', -1}};
    for (const DigitCase& c : kCases) {
        EXPECT_EQ(platform::HexDigitValue(c.c), c.value) << "digit '" << c.c << "'";
    }
}

TEST(UrlTest, PercentEscapesAreDecodedAndBrokenOnesKept) {
    struct DecodeCase {
        const char* text;
        std::string decoded;
    };
    // A '%' without two hex digits after it is copied through and decoding resumes at the next
    // character, so "%%41" gives "%A". "%00" yields an embedded NUL, which is why decoded is a
    // std::string.
    const DecodeCase kCases[] = {
        {"a%20b", "a b"},
        {"%41%42%43", "ABC"},
        {"%e4%b8%ad", "\xE4\xB8\xAD"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz1", "%zz1"},
        {"%%41", "%A"},
        {"%00", std::string(1, '\0')},
        {"", ""},
    };
    for (const DecodeCase& c : kCases) {
        EXPECT_EQ(platform::PercentDecode(c.text), c.decoded) << "escaped text " << c.text;
    }
}

TEST(UrlTest, FileAddressesNameWindowsPaths) {
    struct FileUrlCase {
        const char* url;
        bool isFile;
        std::wstring path;
    };
    const FileUrlCase kCases[] = {
        {"file:///C:/packages/setup.exe", true, L"C:/packages/setup.exe"},
        {"file:///C:/Program%20Files/q.exe", true, L"C:/Program Files/q.exe"},
        {"file:///C:/%E4%B8%AD.exe", true, L"C:/\u4E2D.exe"},
        {"FILE:///C:\\q%20x.exe", false, L"C:\\q x.exe"},
        {"file://C:/q.exe", false, L""},
        {"http://host/q.exe", false, L""},
    };
    for (const FileUrlCase& c : kCases) {
        EXPECT_EQ(platform::IsFileUrl(std::string(c.url)), c.isFile) << c.url;
        EXPECT_EQ(platform::IsFileUrl(platform::Utf8ToWide(c.url)), c.isFile) << c.url;
        // The path is checked only for rows that expect one, which skips the two rows where both
        // are empty.
        if (c.isFile || !c.path.empty()) {
            // The escapes are decoded to bytes and then widened in the given code page, so
            // %E4%B8%AD becomes one wide character.
            EXPECT_EQ(platform::FileUrlPath(c.url, platform::kCodePageUtf8), c.path) << c.url;
        }
    }
}

TEST(UrlTest, UtfConversionsReplaceWhatCannotBeConverted) {
    EXPECT_EQ(platform::WideToUtf8(L"a\u4E2D"), "a\xE4\xB8\xAD");
    // A lone surrogate becomes U+FFFD in UTF-8, whereas WideToMultiByte with GBK substitutes '?'.
    EXPECT_EQ(platform::WideToUtf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(platform::Utf8ToWide("a\xE4\xB8\xAD"), L"a\u4E2D");
    // The literal is split because "\xFFb" would be read as a single hex escape. The invalid byte
    // becomes one U+FFFD and the rest survives, whereas MultiByteToWide fails with empty text on
    // malformed UTF-8.
    EXPECT_EQ(platform::Utf8ToWide("a\xFF"
                                   "b"),
              L"a\uFFFD"
              L"b");
}

}  // namespace
