/*
 * Checks conversion between wide text and bytes in UTF-8, GBK (code page 936) and the ANSI code
 * page that the QUIBEX_ACP setting selects, and checks case-blind name comparison. Each round-trip
 * row is run in both directions, so every row must convert without loss. Failed conversions give
 * empty text rather than partial output. Characters a code page cannot hold become question marks
 * instead of failing the whole string.
 */
#include <gtest/gtest.h>

#include "FreshMachine.h"
#include "platform/Text.h"

namespace {

using platform::kCodePageAnsi;
using platform::kCodePageGbk;
using platform::kCodePageUtf8;

class TextTest : public quibex::test::FreshMachine {};

// One table row that must convert exactly in both directions, so it suits only inputs with a
// lossless form in its code page.
struct RoundTripCase {
    const char* what;
    std::wstring wide;
    std::string bytes;
    uint32_t codePage;
};

TEST_F(TextTest, ConvertsBothWaysInEachCodePage) {
    const RoundTripCase kCases[] = {
        {"ASCII in UTF-8", L"Quibex 1.7.9", "Quibex 1.7.9", kCodePageUtf8},
        {"Chinese in UTF-8", L"\u5D29\u6E83", "\xE5\xB4\xA9\xE6\xBA\x83", kCodePageUtf8},
        {"beyond the BMP as a surrogate pair", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)},
         "\xF0\x9F\x98\x80", kCodePageUtf8},
        {"Chinese in GBK", L"\u5D29\u6E83", "\xB1\xC0\xC0\xA3", kCodePageGbk},
        {"ASCII in GBK", L"abc", "abc", kCodePageGbk},
        {"the euro sign in code page 936", L"\u20AC", "\x80", kCodePageGbk},
        {"an embedded zero", std::wstring(L"a\0b", 3), std::string("a\0b", 3), kCodePageUtf8},
    };
    for (const auto& c : kCases) {
        // The row's description is streamed so that a failure names the case, not just the loop.
        EXPECT_EQ(platform::WideToMultiByte(c.wide, c.codePage), c.bytes) << c.what;
        EXPECT_EQ(platform::MultiByteToWide(c.bytes, c.codePage), c.wide) << c.what;
    }
}

TEST_F(TextTest, FailuresGiveTheEmptyText) {
    struct FailureCase {
        const char* what;
        std::string bytes;
        uint32_t codePage;
    };
    const FailureCase kCases[] = {
        {"a stray continuation byte in UTF-8", "ab\x80", kCodePageUtf8},
        {"an overlong UTF-8 form", "\xC0\xAF", kCodePageUtf8},
        {"a UTF-8 encoded surrogate", "\xED\xA0\x80", kCodePageUtf8},
        {"a truncated UTF-8 sequence", "\xE5\xB4", kCodePageUtf8},
        {"a GBK lead byte without its trail", "\xB1", kCodePageGbk},
        {"an unknown code page", "abc", 1252},
    };
    for (const auto& c : kCases) {
        // Each input here is non-empty, so the empty result alone shows the failure; no error flag
        // is returned.
        EXPECT_EQ(platform::MultiByteToWide(c.bytes, c.codePage), L"") << c.what;
    }
    // The wide-to-bytes direction also rejects a code page it does not know, just as 1252 is
    // rejected above.
    EXPECT_EQ(platform::WideToMultiByte(L"abc", 437), "") << "unknown code page";
}

TEST_F(TextTest, CharactersTheCodePageLacksBecomeQuestionMarks) {
    // Hangul and an emoji have no GBK form; the rest of the text survives.
    const std::wstring text = std::wstring(L"a\uD55Cb") + wchar_t(0xD83D) + wchar_t(0xDE00) + L"c";
    // Traced: 'a' stays, the Hangul syllable becomes '?', 'b' stays, the two-unit emoji becomes a
    // single '?', and 'c' stays, giving "a?b?c". The surrogate pair counts as one character.
    EXPECT_EQ(platform::WideToMultiByte(text, kCodePageGbk), "a?b?c");
    // An unpaired surrogate has no UTF-8 form: the replacement character.
    EXPECT_EQ(platform::WideToMultiByte(std::wstring(1, wchar_t(0xD800)), kCodePageUtf8),
              "\xEF\xBF\xBD");
}

TEST_F(TextTest, AnsiCodePageFollowsTheMachineSetting) {
    struct AcpCase {
        std::optional<std::string> setting;
        uint32_t expected;
    };
    // Only "936" selects GBK; an unset, empty or unsupported value such as "1252" falls back to
    // UTF-8.
    const AcpCase kCases[] = {
        {std::nullopt, kCodePageUtf8}, {"936", kCodePageGbk}, {"65001", kCodePageUtf8},
        {"1252", kCodePageUtf8},       {"", kCodePageUtf8},
    };
    for (const auto& c : kCases) {
        // The setting changes between rows and each row expects a different answer, so
        // AnsiCodePage must read it again on every call rather than keep the first value.
        setEnv("QUIBEX_ACP", c.setting);
        EXPECT_EQ(platform::AnsiCodePage(), c.expected) << c.setting.value_or("(unset)");
    }
    // kCodePageAnsi is resolved when the conversion runs, through the same setting, so these bytes
    // are GBK.
    setEnv("QUIBEX_ACP", "936");
    EXPECT_EQ(platform::WideToMultiByte(L"\u5D29", kCodePageAnsi), "\xB1\xC0");
    EXPECT_EQ(platform::MultiByteToWide("\xB1\xC0", kCodePageAnsi), L"\u5D29");
}

}  // namespace

// The rows show that folding covers a non-ASCII capital, a length mismatch is unequal, and a
// backslash does not match a slash.
TEST(EqualsIgnoreCase, ComparesFileAndElementNamesCaseBlind) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool equal;
    } kCases[] = {
        {L"MainWnd.xml", L"mainWnd.xml", true},
        {L"RES/BG.PNG", L"res/bg.png", true},
        {L"Ärger", L"ärger", true},
        {L"a", L"ab", false},
        {L"", L"", true},
        {L"res\\a", L"res/a", false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(platform::EqualsIgnoreCase(c.a, c.b), c.equal)
            << platform::WideToMultiByte(c.a, 65001) << " / "
            << platform::WideToMultiByte(c.b, 65001);
    }
}
