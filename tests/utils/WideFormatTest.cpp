// The log's wide formatter: the prefix of every line and the conversions of
// the Windows wide printf family.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "utils/Log.h"
#include "utils/WideFormat.h"

namespace {

using Utils::FormatWide;
using Utils::LogArg;

struct PrefixCase {
    uint32_t processId;
    uint32_t threadId;
    uint16_t year, month, day, hour, minute, second, millisecond;
    const wchar_t* tag;
    int line;
    const wchar_t* expected;
};

const PrefixCase kPrefixCases[] = {
    {4312, 880, 2024, 3, 5, 9, 7, 3, 45, L"Utils::Thread::CallBack", 101,
     L"<P04312><T00880><2024-03-05 09:07:03.045>(Utils::Thread::CallBack)<0101>: "},
    // Ids above 99999 keep all their digits; the padding only fills up to 5.
    {123456, 4194303, 1999, 12, 31, 23, 59, 59, 999, L"CInstaller::Parse", 7,
     L"<P123456><T4194303><1999-12-31 23:59:59.999>(CInstaller::Parse)<0007>: "},
    // Line numbers above 9999 keep all their digits.
    {1, 2, 2030, 1, 1, 0, 0, 0, 0, L"CurlClient::Head", 123456,
     L"<P00001><T00002><2030-01-01 00:00:00.000>(CurlClient::Head)<123456>: "},
    // A tag is text: a "%" in it is printed as it is.
    {7, 8, 2024, 6, 7, 1, 2, 3, 4, L"A::%s%d", 10,
     L"<P00007><T00008><2024-06-07 01:02:03.004>(A::%s%d)<0010>: "},
};

TEST(WideFormat, PrefixShowsIdsTimeTagAndLine) {
    for (const PrefixCase& c : kPrefixCases) {
        const auto line =
            FormatWide(QUIBEX_LOG_PREFIX, {c.processId, c.threadId, c.year, c.month, c.day, c.hour,
                                           c.minute, c.second, c.millisecond, c.tag, c.line});
        ASSERT_TRUE(line.has_value()) << "the prefix must format";
        EXPECT_EQ(*line, c.expected);
    }
}

TEST(WideFormat, PrefixFormatIsSixtyTwoCharactersEndingInColonBlank) {
    const std::wstring prefix = QUIBEX_LOG_PREFIX;
    EXPECT_EQ(prefix.size(), 62u);
    EXPECT_EQ(prefix.substr(prefix.size() - 2), L": ");
}

struct ConversionCase {
    const wchar_t* format;
    std::vector<LogArg> args;
    const wchar_t* expected;
};

std::vector<ConversionCase> ConversionCases() {
    static const std::wstring percentText = L"50% done %s %d";
    return {
        {L"plain text\r\n", {}, L"plain text\r\n"},
        {L"100%%", {}, L"100%"},
        {L"%d", {42}, L"42"},
        {L"%d", {-42}, L"-42"},
        {L"%5d|%-5d|%05d", {42, 42, 42}, L"   42|42   |00042"},
        {L"%05d", {-42}, L"-0042"},
        {L"%+d % d", {7, 7}, L"+7  7"},
        {L"%.3d", {7}, L"007"},
        {L"%i", {12}, L"12"},
        // "%d" reads 32 bits, "%lld" and "%I64d" 64.
        {L"%d", {0xFFFFFFFFu}, L"-1"},
        {L"%u", {-1}, L"4294967295"},
        {L"%ld", {int64_t{-5}}, L"-5"},
        {L"%lld", {int64_t{-9000000000}}, L"-9000000000"},
        {L"%I64d", {int64_t{9000000000}}, L"9000000000"},
        {L"%llu", {uint64_t{18446744073709551615u}}, L"18446744073709551615"},
        {L"%hd", {65535}, L"-1"},
        {L"%x %X %#x %o", {255, 255, 255, 8}, L"ff FF 0xff 10"},
        {L"%08X", {0xBEEFu}, L"0000BEEF"},
        {L"%c%c", {L'O', L'K'}, L"OK"},
        {L"%s", {L"wide"}, L"wide"},
        // Narrow text is converted from the ANSI code page.
        {L"%s|%S|%hs", {"narrow", std::string_view("view"), "h"}, L"narrow|view|h"},
        {L"[%6s][%-6s][%.2s]", {L"ab", L"ab", L"abcdef"}, L"[    ab][ab    ][ab]"},
        // Arguments are text, never formats.
        {L"%s", {percentText}, L"50% done %s %d"},
        {L"error:%d:%s", {28, L"Timeout was reached"}, L"error:28:Timeout was reached"},
        {L"%f", {3.5}, L"3.500000"},
        {L"%.2f", {2.0 / 3.0}, L"0.67"},
        {L"%f%%", {99.5}, L"99.500000%"},
        {L"%8.3f|%-8.1f|%08.2f", {3.14159, 2.5, -1.5}, L"   3.142|2.5     |-0001.50"},
        {L"%e", {12345.678}, L"1.234568e+04"},
        {L"%g %g", {0.0001, 1e20}, L"0.0001 1e+20"},
        {L"%f", {-0.0}, L"-0.000000"},
        {L"%f %F",
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()},
         L"inf -INF"},
        {L"%*d|%-*d|%.*f", {4, 1, 3, 2, 1, 0.25}, L"   1|2  |0.2"},
        {L" %dM %dM   progress:%f%%  speed:%f \n",
         {3, 10, 30.0, 1024.0},
         L" 3M 10M   progress:30.000000%  speed:1024.000000 \n"},
        {L"%p", {static_cast<const void*>(nullptr)}, L"0000000000000000"},
    };
}

TEST(WideFormat, ConversionsFollowTheWindowsWideFormatter) {
    for (const ConversionCase& c : ConversionCases()) {
        const auto text = FormatWide(c.format, std::span<const LogArg>(c.args));
        ASSERT_TRUE(text.has_value()) << "format should be accepted";
        EXPECT_EQ(*text, c.expected);
    }
}

TEST(WideFormat, NotANumberPrintsAsNan) {
    const auto text = FormatWide(L"%f", {std::numeric_limits<double>::quiet_NaN()});
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find(L"nan"), std::wstring::npos) << std::string(text->begin(), text->end());
}

struct BadFormatCase {
    const wchar_t* format;
    std::vector<LogArg> args;
};

// Each is refused instead of reading what is not there.
const std::vector<BadFormatCase> kBadFormats = {
    {L"%d", {}},              // a conversion without its argument
    {L"%s %s", {L"one"}},     // the second one missing
    {L"%d", {L"text"}},       // text for a number
    {L"%s", {5}},             // a number for text
    {L"%f", {5}},             // an integer for a floating-point number
    {L"%n", {5}},             // writing through a pointer
    {L"%q", {5}},             // no such conversion
    {L"trailing %", {}},      // a format that ends inside a conversion
    {L"%99999999999d", {1}},  // a width beyond all reason
    {L"%*d", {L"x", 1}},      // a width that is no number
};

TEST(WideFormat, MalformedFormatsAreRefused) {
    for (const BadFormatCase& c : kBadFormats) {
        EXPECT_FALSE(FormatWide(c.format, std::span<const LogArg>(c.args)).has_value())
            << "format should be refused";
        EXPECT_EQ(Utils::FormattedLength(c.format, std::span<const LogArg>(c.args)), -1);
    }
}

TEST(WideFormat, FormatIntoRespectsTheBufferSize) {
    const LogArg args[] = {LogArg(12345)};
    wchar_t exact[6];
    EXPECT_EQ(Utils::FormatWideInto(L"%d", args, exact, 6), 5);
    EXPECT_EQ(std::wstring(exact), L"12345");

    wchar_t small[5] = {L'x', L'x', L'x', L'x', L'x'};
    EXPECT_EQ(Utils::FormatWideInto(L"%d", args, small, 5), -1);
    EXPECT_EQ(small[0], L'\0') << "a line that does not fit leaves an empty buffer";
    EXPECT_EQ(small[4], L'x') << "nothing is written past the buffer";
}

TEST(WideFormat, LengthMatchesTheText) {
    const LogArg args[] = {LogArg(L"Quibex"), LogArg(-17), LogArg(2.25)};
    const wchar_t* format = L"%s=%05d (%.1f)";
    const auto text = FormatWide(format, args);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(Utils::FormattedLength(format, args), static_cast<int64_t>(text->size()));
    EXPECT_EQ(*text, L"Quibex=-0017 (2.2)");
}

}  // namespace
