// Text conversions and URL helpers of the host library.

#include <gtest/gtest.h>

#include <string>

#include "FreshMachine.h"
#include "platform/Text.h"
#include "utils/Text.h"

namespace {

struct UrlEncodeCase {
    std::string text;
    std::string encoded;
};

// Spaces become "+", and other bytes in 0x21..0x7E stay as they are. Every other byte becomes "%"
// and two upper-case hex digits; for example, a tab gives %09 and 0xFF gives %FF.
const UrlEncodeCase kUrlEncodeCases[] = {
    {"a b/\xC3\xBC", "a+b/%C3%BC"},
    {"", ""},
    {"/&=?:#", "/&=?:#"},  // reserved characters are not encoded
    {"100%", "100%"},      // "%" is in 0x21..0x7E
    {"~!*'()", "~!*'()"},
    {"\t\n\r", "%09%0A%0D"},
    {std::string("\x00\x7F\x80\xFF", 4), "%00%7F%80%FF"},
    {"  ", "++"},
};

TEST(UrlEncode, EncodesByteByByte) {
    for (const UrlEncodeCase& c : kUrlEncodeCases) {
        EXPECT_EQ(Utils::UrlEncode(c.text), c.encoded) << "for " << c.text;
    }
}

struct UrlEncodeWideCase {
    std::wstring text;
    std::wstring encoded;
};

// Wide text is converted to UTF-8 before encoding, so U+00FC becomes the bytes C3 BC and then
// %C3%BC.
const UrlEncodeWideCase kUrlEncodeWideCases[] = {
    {L"a b/\u00FC", L"a+b/%C3%BC"},
    {L"\u5B89\u88C5", L"%E5%AE%89%E8%A3%85"},
    {L"Quibex 1.7.9", L"Quibex+1.7.9"},
    {L"", L""},
};

TEST(UrlEncode, WideTextGoesThroughUtf8) {
    for (const UrlEncodeWideCase& c : kUrlEncodeWideCases) {
        EXPECT_EQ(Utils::UrlEncodeWide(c.text), c.encoded);
    }
}

struct DigestCase {
    const char* url;
    const char* digest;
};

// The result is the text between the last two slashes. A query after the last slash plays no part,
// so "a/b/c.exe?x=1" gives "b". Fewer than two slashes, or two adjacent slashes at the end, give
// the empty text.
const DigestCase kDigestCases[] = {
    {"http://h/0123abcd/file.exe", "0123abcd"},
    {".../0123abcd/file.exe", "0123abcd"},
    {"file.exe", ""},
    {"/file.exe", ""},
    {"", ""},
    {"/", ""},
    {"//", ""},
    {"a//b", ""},
    {"http://h/d41d8cd98f00b204e9800998ecf8427e/", "d41d8cd98f00b204e9800998ecf8427e"},
    {"http://h/a/b/c.exe?x=1", "b"},
};

TEST(UrlDigestSegment, IsTheTextBetweenTheLastTwoSlashes) {
    for (const DigestCase& c : kDigestCases) {
        EXPECT_EQ(Utils::UrlDigestSegment(c.url), c.digest) << "for " << c.url;
    }
}

struct ReplaceCase {
    std::wstring text;
    std::wstring search;
    std::wstring replacement;
    std::wstring result;
};

// "aaa" gives "ba" because the leftmost "aa" is replaced first and the remaining "a" no longer
// matches. "xaabbx" needs two rounds, first to "xabx" and then to "xx".
const ReplaceCase kReplaceCases[] = {
    {L"http://h/${ROUTE}/${ROUTE}.exe", L"${ROUTE}", L"download_silent",
     L"http://h/download_silent/download_silent.exe"},
    {L"nothing here", L"${ROUTE}", L"x", L"nothing here"},
    {L"", L"a", L"b", L""},
    {L"aaa", L"aa", L"b", L"ba"},
    // Searching again from the start finds what a replacement brings together.
    {L"aab", L"ab", L"b", L"b"},
    {L"xaabbx", L"ab", L"", L"xx"},
    // An empty search text changes nothing.
    {L"abc", L"", L"x", L"abc"},
    // A replacement holding the search text ends after one pass.
    {L"aXa", L"a", L"aa", L"aaXaa"},
};

TEST(ReplaceAll, ReplacesUntilNoneIsLeft) {
    for (const ReplaceCase& c : kReplaceCases) {
        EXPECT_EQ(Utils::ReplaceAll(c.text, c.search, c.replacement), c.result);
    }
}

TEST(UIntToWString, PrintsDecimalDigitsOnly) {
    EXPECT_EQ(Utils::UIntToWString(0), L"0");
    EXPECT_EQ(Utils::UIntToWString(568), L"568");
    // 4294967295 is the largest 32-bit unsigned value, so all ten of its digits must be printed.
    EXPECT_EQ(Utils::UIntToWString(4294967295u), L"4294967295");
}

class CodePages : public quibex::test::FreshMachine {};

TEST_F(CodePages, ChineseTextRoundTripsThroughUtf8AndGbk) {
    const std::wstring install = L"\u5B89\u88C5";  // "安装"
    EXPECT_EQ(Utils::WideToMultiByte(install, platform::kCodePageUtf8), "\xE5\xAE\x89\xE8\xA3\x85");
    EXPECT_EQ(Utils::WideToMultiByte(install, platform::kCodePageGbk), "\xB0\xB2\xD7\xB0");
    EXPECT_EQ(Utils::MultiByteToWide("\xB0\xB2\xD7\xB0", platform::kCodePageGbk), install);
    EXPECT_EQ(Utils::MultiByteToWide("\xE5\xAE\x89\xE8\xA3\x85", platform::kCodePageUtf8), install);
}

TEST_F(CodePages, InvalidInputGivesTheEmptyText) {
    // E5 starts a three-byte UTF-8 sequence, so two bytes end it too early; FF and FE never occur
    // in UTF-8.
    EXPECT_EQ(Utils::MultiByteToWide("\xE5\xAE", platform::kCodePageUtf8), L"");
    EXPECT_EQ(Utils::Utf8ToAnsi("\xFF\xFE"), "");
}

TEST_F(CodePages, Utf8ToAnsiFollowsTheMachinesCodePage) {
    setEnv("QUIBEX_ACP", "936");
    EXPECT_EQ(Utils::Utf8ToAnsi("\xE5\xAE\x89\xE8\xA3\x85"), "\xB0\xB2\xD7\xB0");
    // Without a code page, WideToMultiByte uses the machine's ANSI code page, here 936.
    EXPECT_EQ(Utils::WideToMultiByte(L"\u5B89\u88C5"), "\xB0\xB2\xD7\xB0");
}

TEST_F(CodePages, Utf8ToAnsiKeepsUtf8OnAUtf8Machine) {
    // 65001 is the UTF-8 code page, under which UTF-8 input passes through unchanged.
    setEnv("QUIBEX_ACP", "65001");
    EXPECT_EQ(Utils::Utf8ToAnsi("a \xE5\xAE\x89"), "a \xE5\xAE\x89");
}

}  // namespace
