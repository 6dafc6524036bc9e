/*
 * Checks the platform layer's command-line handling. SplitCommandLine is tested against the
 * Windows argument rules for quotes, backslashes and blanks. QuoteText and QuoteArgument are
 * tested by a round trip through the splitter. A child program run on the host shows how its
 * arguments come back when no Windows line is given. Failing lines are printed through
 * std::filesystem::path so they appear as narrow strings.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FreshMachine.h"
#include "ProcessRunner.h"
#include "platform/Process.h"

namespace {

class CommandLineTest : public quibex::test::FreshMachine {};

TEST_F(CommandLineTest, SplitsByTheWindowsRules) {
    struct SplitCase {
        std::wstring line;
        std::vector<std::wstring> args;
    };
    // Backslashes count only before a quote: 2n+1 of them give n backslashes and a literal quote,
    // 2n give n and a quote that toggles quoting, and elsewhere they stay as written. A leading
    // blank ends the program name at once, giving an empty first argument. Trailing blanks add no
    // argument, and an unclosed quote runs to the end of the line.
    const SplitCase kCases[] = {
        {L"setup.exe -downloadtype=3", {L"setup.exe", L"-downloadtype=3"}},
        {L"\"C:\\Program Files\\setup.exe\" a  b\t c",
         {L"C:\\Program Files\\setup.exe", L"a", L"b", L"c"}},
        {L"setup.exe \"-instcmd=-a b\"", {L"setup.exe", L"-instcmd=-a b"}},
        {L"setup.exe -instcmd=\"-a b\"", {L"setup.exe", L"-instcmd=-a b"}},
        {L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},
        {L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},
        {L"p a\\\\b", {L"p", L"a\\\\b"}},
        {L"p \"a\"\"b\"", {L"p", L"a\"b"}},
        {L"p \"\"", {L"p", L""}},
        // Consecutive quotes in quoted text, the opening one counted: every
        // third is a literal quote and ends the quoting.
        {L"p \"a\"\"b c\"", {L"p", L"a\"b", L"c"}},
        {L"p \"a\"\"\" b\"", {L"p", L"a\" b"}},
        {L"p \"\"\"a b\"\"\"", {L"p", L"\"a", L"b\""}},
        {L"p \"unclosed text", {L"p", L"unclosed text"}},
        {L"\"C:\\dir\\prog\\\" x", {L"C:\\dir\\prog\\", L"x"}},
        {L"\"C:\\a b\"c d", {L"C:\\a b", L"c", L"d"}},
        {L" leading", {L"", L"leading"}},
        {L"p /D=C:\\Program Files (x86)\\Quibex",
         {L"p", L"/D=C:\\Program", L"Files", L"(x86)\\Quibex"}},
        {L"p -downloadurl=http://h/a?x=1&y=2", {L"p", L"-downloadurl=http://h/a?x=1&y=2"}},
        {L"p trailing  ", {L"p", L"trailing"}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(platform::SplitCommandLine(c.line), c.args)
            << std::filesystem::path(c.line).string();
    }
}

TEST_F(CommandLineTest, QuotedTextSplitsBackUnchangedAndKeepsTheNextSwitchApart) {
    // Values as the installer puts them into a child's command line, in the
    // middle of an argument ("-instdir=" + quoted folder) and whole.
    const std::wstring kValues[] = {
        L"C:\\Program Files\\Quibex",
        L"C:\\Apps\\",
        L"C:\\Apps\\\\",
        L"\\\\server\\share\\",
        L"",
        L"\\",
        L"a\"b",
        L"a\\\"b\\",
        L"\"\"",
        L"zh-CN",
        L"tab\there ",
    };
    for (const std::wstring& value : kValues) {
        // QuoteText wraps the value in the middle of "-instdir=" and QuoteArgument the whole last
        // argument. Splitting must return each value intact and keep "/D=next" apart, even for
        // empty, backslash-ended and quote-holding values.
        const std::wstring line = L"p -instdir=" + platform::QuoteText(value) + L" /D=next " +
                                  platform::QuoteArgument(value);
        const std::vector<std::wstring> expected = {L"p", L"-instdir=" + value, L"/D=next", value};
        EXPECT_EQ(platform::SplitCommandLine(line), expected)
            << std::filesystem::path(line).string();
    }
    EXPECT_EQ(platform::QuoteText(L"C:\\Apps\\"), L"\"C:\\Apps\\\\\"")
        << "a trailing backslash is doubled before the closing quote";
    EXPECT_EQ(platform::QuoteText(L"a\\\"b"), L"\"a\\\\\\\"b\"")
        << "backslashes before a quote are doubled, and the quote escaped";
    EXPECT_EQ(platform::QuoteArgument(L"plain"), L"plain");
}

TEST_F(CommandLineTest, AnEmptyLineIsTheProgramAlone) {
    // An empty line does not give an empty list: its single argument names the running test
    // program.
    const auto args = platform::SplitCommandLine(L"");
    ASSERT_EQ(args.size(), 1u);
    EXPECT_TRUE(args[0].ends_with(L"platform_process_test"));
}

TEST_F(CommandLineTest, OwnCommandLineSplitsBackIntoTheArguments) {
    // CurrentCommandLine must be a line SplitCommandLine reads back, its first argument again
    // naming this test program.
    const auto args = platform::SplitCommandLine(platform::CurrentCommandLine());
    ASSERT_FALSE(args.empty());
    EXPECT_TRUE(args[0].ends_with(L"platform_process_test"));
}

TEST_F(CommandLineTest, AProgramStartedByTheHostSeesItsArgumentsQuotedBack) {
    // No Windows line was handed over: the layer writes one from the arguments.
    const std::vector<std::string> args = {"cmdline", "a b",       "q\"uote", "back\\slash\\",
                                           "",        "tab\there", "\\\"",    "\u5D29"};
    std::vector<std::string> argv = {quibex::test::BuiltProgram("tests/platform/platform-child")};
    argv.insert(argv.end(), args.begin(), args.end());
    // nullopt for QUIBEX_COMMAND_LINE is how this test sets up the missing Windows line.
    const auto result = quibex::test::RunProcess(argv, {{"QUIBEX_COMMAND_LINE", std::nullopt}});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    std::string expected;
    for (const auto& arg : args) {
        expected += "[" + arg + "]\n";
    }
    // Skips everything before the first bracketed line and that line itself, so the comparison
    // starts at the second bracketed line, which must be "[cmdline]". If a marker is missing, npos
    // + 1 wraps to 0 and the whole output is compared and printed.
    const auto firstArgument = result.out.find("\n[") + 1;
    const auto secondArgument = result.out.find("\n[", firstArgument) + 1;
    EXPECT_EQ(result.out.substr(secondArgument), expected) << result.out;
}

}  // namespace
