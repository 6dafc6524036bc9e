// Command-line splitting by the Windows rules and the option accessors.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "FreshMachine.h"
#include "utils/CommandLine.h"

namespace {

struct SplitCase {
    std::wstring commandLine;
    CommandLineOptions options;
};

const SplitCase kSplitCases[] = {
    {L"setup.exe -downloadtype=3", {{L"setup.exe", L""}, {L"-downloadtype", L"3"}}},
    {L"\"C:\\Program Files\\setup.exe\" \"-instcmd=-a b\"",
     {{L"C:\\Program Files\\setup.exe", L""}, {L"-instcmd", L"-a b"}}},
    // The value keeps every "=" after the first.
    {L"setup.exe -downloadurl=http://h/p?a=1&b=2",
     {{L"setup.exe", L""}, {L"-downloadurl", L"http://h/p?a=1&b=2"}}},
    // The first occurrence of a key wins.
    {L"setup.exe -downloadtype=2 -downloadtype=3", {{L"setup.exe", L""}, {L"-downloadtype", L"2"}}},
    {L"setup.exe -insnew", {{L"setup.exe", L""}, {L"-insnew", L""}}},
    {L"setup.exe -instcmd=", {{L"setup.exe", L""}, {L"-instcmd", L""}}},
    {L"setup.exe plain", {{L"setup.exe", L""}, {L"plain", L""}}},
    // A plain argument is a key even with "=" in it.
    {L"setup.exe a=b", {{L"setup.exe", L""}, {L"a=b", L""}}},
    {L"setup.exe -=x", {{L"setup.exe", L""}, {L"-", L"x"}}},
    // Keys are compared exactly.
    {L"setup.exe -DownloadType=2 -downloadtype=3",
     {{L"setup.exe", L""}, {L"-DownloadType", L"2"}, {L"-downloadtype", L"3"}}},
    // 2n+1 backslashes before a quote: n backslashes and a literal quote.
    {L"setup.exe -p=a\\\\\\\"b", {{L"setup.exe", L""}, {L"-p", L"a\\\"b"}}},
    // 2n backslashes before a quote: n backslashes, the quote groups.
    {L"setup.exe \"-p=C:\\dir\\\\\" next",
     {{L"setup.exe", L""}, {L"-p", L"C:\\dir\\"}, {L"next", L""}}},
    // Backslashes not before a quote are literal.
    {L"setup.exe -p=C:\\a\\\\b", {{L"setup.exe", L""}, {L"-p", L"C:\\a\\\\b"}}},
    // An unbalanced quote runs to the end.
    {L"setup.exe \"-instcmd=a b", {{L"setup.exe", L""}, {L"-instcmd", L"a b"}}},
    {L"setup.exe \"-instcmd=say \\\"hi\\\"\"", {{L"setup.exe", L""}, {L"-instcmd", L"say \"hi\""}}},
    // An empty quoted argument is an empty key.
    {L"setup.exe \"\" -x=1", {{L"setup.exe", L""}, {L"", L""}, {L"-x", L"1"}}},
    {L"setup.exe   \t  -x=1   ", {{L"setup.exe", L""}, {L"-x", L"1"}}},
    // 4 backslashes before a quote: 2 backslashes, the quote groups.
    {L"setup.exe -p=a\\\\\\\\\"b c\"", {{L"setup.exe", L""}, {L"-p", L"a\\\\b c"}}},
    // 5 backslashes before a quote: 2 backslashes and a literal quote.
    {L"setup.exe -p=a\\\\\\\\\\\"b", {{L"setup.exe", L""}, {L"-p", L"a\\\\\"b"}}},
    // "" inside quotes is a literal quote that ends the quoting, so the
    // blank after it separates.
    {L"setup.exe \"-instcmd=a\"\"b c\"",
     {{L"setup.exe", L""}, {L"-instcmd", L"a\"b"}, {L"c", L""}}},
    // Three quotes inside quotes: a literal quote, quoting goes on.
    {L"setup.exe \"-instcmd=a\"\"\" b\"", {{L"setup.exe", L""}, {L"-instcmd", L"a\" b"}}},
    // "" outside quotes opens and closes: nothing.
    {L"setup.exe -x=a\"\"b c", {{L"setup.exe", L""}, {L"-x", L"ab"}, {L"c", L""}}},
    // The program path takes backslashes literally and ends at its quote.
    {L"\"C:\\dir\\\" -x=1", {{L"C:\\dir\\", L""}, {L"-x", L"1"}}},
    // Repeated options and "=" in values: the first occurrence, whole.
    {L"setup.exe -a==b= -a=2 -=", {{L"setup.exe", L""}, {L"-a", L"=b="}, {L"-", L""}}},
};

TEST(SplitCommandLine, FollowsTheWindowsRules) {
    for (const SplitCase& c : kSplitCases) {
        EXPECT_EQ(Utils::SplitCommandLine(c.commandLine), c.options)
            << "for the command line of " << c.commandLine.size() << " characters";
    }
}

struct IntCase {
    const wchar_t* value;
    int expected;
};

const IntCase kIntCases[] = {
    {L"3", 3},
    {L" 42abc", 42},
    {L"-7", -7},
    {L"+7", 7},
    {L"abc", 0},
    {L"", 0},
    {L"- 7", 0},
    {L"\t12", 12},
    {L"2147483647", 2147483647},
    {L"-2147483648", -2147483647 - 1},
    // Out of range reads as no number.
    {L"2147483648", 0},
    {L"99999999999999999999", 0},
    {L"-2147483649", 0},
    {L"0x10", 0},
};

TEST(CommandLineOptions, IntegerValues) {
    for (const IntCase& c : kIntCases) {
        const CommandLineOptions options{{L"-n", c.value}};
        EXPECT_EQ(Utils::GetOptionInt(options, L"-n"), c.expected)
            << "for the value of " << std::wcslen(c.value);
    }
    EXPECT_EQ(Utils::GetOptionInt({}, L"-n"), 0) << "an absent key gives 0";
}

struct DoubleCase {
    const wchar_t* value;
    double expected;  // NaN: the fallback
};

const double kFallback = std::numeric_limits<double>::quiet_NaN();

const DoubleCase kDoubleCases[] = {
    {L"0.5", 0.5},       {L" 1e-1x", 0.1},    {L".5", 0.5},          {L"5.", 5.0},
    {L"-0.25", -0.25},   {L"+2", 2.0},        {L"1e", 1.0},          {L"2E+2", 200.0},
    {L"0.7abc", 0.7},    {L"abc", kFallback}, {L"", kFallback},      {L".", kFallback},
    {L"inf", kFallback}, {L"nan", kFallback}, {L"1e400", kFallback}, {L"- 1", kFallback},
};

TEST(CommandLineOptions, FloatingPointValues) {
    for (const DoubleCase& c : kDoubleCases) {
        const CommandLineOptions options{{L"-f", c.value}};
        const double got = Utils::GetOptionDouble(options, L"-f", kFallback);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << "no number expected, got " << got;
        } else {
            EXPECT_DOUBLE_EQ(got, c.expected);
        }
    }
    EXPECT_EQ(Utils::GetOptionDouble({}, L"-f", 0.7), 0.7) << "an absent key gives the fallback";
}

struct BoolCase {
    const wchar_t* value;
    bool expected;
};

const BoolCase kBoolCases[] = {
    {L"true", true}, {L"True", false},  {L"TRUE", false}, {L"1", false},
    {L"", false},    {L"true ", false}, {L"yes", false},
};

TEST(CommandLineOptions, BoolValuesAreTrueOnlyForExactlyTrue) {
    for (const BoolCase& c : kBoolCases) {
        const CommandLineOptions options{{L"-b", c.value}};
        EXPECT_EQ(Utils::GetOptionBool(options, L"-b"), c.expected);
    }
    EXPECT_FALSE(Utils::GetOptionBool({}, L"-b"));
}

TEST(CommandLineOptions, TextValues) {
    const CommandLineOptions options{{L"-instcmd", L"-a b"}, {L"-e", L""}};
    EXPECT_EQ(Utils::GetOptionText(options, L"-instcmd"), L"-a b");
    EXPECT_EQ(Utils::GetOptionText(options, L"-e"), L"");
    EXPECT_EQ(Utils::GetOptionText(options, L"-missing"), L"");
}

}  // namespace
