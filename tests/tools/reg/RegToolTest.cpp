/*
 * Runs the built reg tool as a child process and checks it against registry state that the tests
 * seed or read back through the platform registry API. Some tests write values directly and
 * compare the tool's query output byte for byte with the Windows layout. Others drive add and
 * delete commands one after another and then inspect what the registry holds. The reg helper is
 * the single way in: it puts the program path before the arguments, can pass text to the tool's
 * standard input, and returns the exit status and both output streams. Steps within a test rely on
 * the registry changes made by earlier steps, so their order matters.
 */
#include <gtest/gtest.h>

#include "FreshMachine.h"
#include "ProcessRunner.h"
#include "platform/Registry.h"

namespace {

using platform::RegistryRoot;
using quibex::test::ProcessResult;

// Key path under the current user root, shared by the direct seeding calls and the read-back
// checks. The tool's arguments spell the same path with an HKCU or HKEY_CURRENT_USER prefix and in
// varying case.
const wchar_t* const kQuibexKey = L"Software\\KeltoSoft\\Quibex";

// Fixture that adds only the helper for launching the reg tool.
class RegToolTest : public quibex::test::FreshMachine {
protected:
    // Builds argv as the built tool's path followed by args and runs it with a thirty-second
    // limit. input is handed to the child and answers the overwrite prompt; it is empty otherwise.
    ProcessResult reg(const std::vector<std::string>& args, const std::string& input = "") {
        std::vector<std::string> argv = {quibex::test::BuiltProgram("tools/reg/reg")};
        argv.insert(argv.end(), args.begin(), args.end());
        return quibex::test::RunProcess(argv, {}, std::chrono::seconds(30), input);
    }
};

// The seeded strings lack a terminating zero, yet the expected lines show each string exactly,
// with nothing trailing after it.
TEST_F(RegToolTest, QueriesTheInstallationRecordAsWindowsPrintsIt) {
    // The installer writes its strings without a terminating zero.
    ASSERT_TRUE(platform::RegistrySetValue(
        RegistryRoot::CurrentUser, kQuibexKey, L"InstallPath",
        platform::RegistryStringValue(L"C:\\Program Files (x86)\\Quibex", false)));
    ASSERT_TRUE(platform::RegistrySetValue(
        RegistryRoot::CurrentUser, kQuibexKey, L"UnInstallEp",
        platform::RegistryStringValue(L"C:\\Program Files (x86)\\Quibex\\uninst.ep", false)));
    // 26 is expected back as 0x1a: DWORD values print in lowercase hexadecimal with a 0x prefix.
    ASSERT_TRUE(platform::RegistrySetValue(RegistryRoot::CurrentUser, kQuibexKey, L"Runs",
                                           platform::RegistryDwordValue(26)));

    struct QueryCase {
        std::vector<std::string> args;
        std::string out;
    };
    // Windows layout: a blank line, the full root name and path, one line per value with
    // four-space gaps in the order the values were written, and a closing blank line.
    const std::string all =
        "\nHKEY_CURRENT_USER\\Software\\KeltoSoft\\Quibex\n"
        "    InstallPath    REG_SZ    C:\\Program Files (x86)\\Quibex\n"
        "    UnInstallEp    REG_SZ    C:\\Program Files (x86)\\Quibex\\uninst.ep\n"
        "    Runs    REG_DWORD    0x1a\n\n";
    // Case two checks that the verb is matched without case, that HKEY_CURRENT_USER is accepted
    // and that a trailing backslash is dropped. Case three checks that key and value names match
    // without case but are echoed as typed. Case four checks that querying the parent prints its
    // own empty block and then the subkey's path.
    const QueryCase kCases[] = {
        {{"query", "HKCU\\Software\\KeltoSoft\\Quibex"}, all},
        {{"QUERY", "HKEY_CURRENT_USER\\Software\\KeltoSoft\\Quibex\\"}, all},
        {{"query", "hkcu\\software\\keltosoft\\quibex", "/v", "installpath"},
         "\nHKEY_CURRENT_USER\\software\\keltosoft\\quibex\n"
         "    installpath    REG_SZ    C:\\Program Files (x86)\\Quibex\n\n"},
        {{"query", "HKCU\\Software\\KeltoSoft"},
         "\nHKEY_CURRENT_USER\\Software\\KeltoSoft\n\n"
         "HKEY_CURRENT_USER\\Software\\KeltoSoft\\Quibex\n"},
    };
    // Each case is a separate run of the tool; the key argument, args[1], labels failures.
    for (const auto& c : kCases) {
        auto result = reg(c.args);
        EXPECT_EQ(result.exitStatus, 0) << c.args[1] << result.err;
        EXPECT_EQ(result.out, c.out) << c.args[1];
    }
}

// Runs add and delete steps in order against one key, then reads the registry back directly to see
// which values survived.
TEST_F(RegToolTest, AddsAndDeletesValues) {
    struct StepCase {
        std::vector<std::string> args;
        int exitStatus;
        std::string out;
    };
    // A string value and a DWORD given as hex 0x10 are added. A DWORD of 4294967296 (2^32, one
    // past the 32-bit range) and the unknown type REG_TEXT fail with status 1 and print nothing.
    // Count is deleted, and deleting it a second time fails.
    const StepCase kSteps[] = {
        {{"add", "HKCU\\Software\\KeltoSoft\\Quibex", "/v", "InstallPath", "/t", "REG_SZ", "/d",
          "C:\\Quibex", "/f"},
         0,
         "The operation completed successfully.\n"},
        {{"add", "HKCU\\Software\\KeltoSoft\\Quibex", "/v", "Count", "/t", "REG_DWORD", "/d",
          "0x10", "/f"},
         0,
         "The operation completed successfully.\n"},
        {{"add", "HKCU\\Software\\KeltoSoft\\Quibex", "/v", "Big", "/t", "REG_DWORD", "/d",
          "4294967296", "/f"},
         1,
         ""},
        {{"add", "HKCU\\Software\\KeltoSoft\\Quibex", "/v", "Bad", "/t", "REG_TEXT", "/d", "x",
          "/f"},
         1,
         ""},
        {{"delete", "HKCU\\Software\\KeltoSoft\\Quibex", "/v", "Count", "/f"},
         0,
         "The operation completed successfully.\n"},
        {{"delete", "HKCU\\Software\\KeltoSoft\\Quibex", "/v", "Count", "/f"}, 1, ""},
    };
    // args[3] is the value name, which tells which step failed.
    for (const auto& step : kSteps) {
        auto result = reg(step.args);
        EXPECT_EQ(result.exitStatus, step.exitStatus) << step.args[3] << result.err;
        EXPECT_EQ(result.out, step.out) << step.args[3];
    }
    // Read back without the tool: InstallPath must be a string whose bytes include the terminating
    // zero, unlike the unterminated strings seeded in the first test.
    auto path = platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"InstallPath");
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->type, platform::RegistryType::String);
    EXPECT_EQ(path->bytes, platform::RegistryStringValue(L"C:\\Quibex", true).bytes);
    // Count was deleted and Big was rejected, so neither may exist.
    EXPECT_FALSE(platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"Count"));
    EXPECT_FALSE(platform::RegistryGetValue(RegistryRoot::CurrentUser, kQuibexKey, L"Big"));

    // Lists: "\0" separates by default, /s names another separator.
    for (const auto& [separator, data] :
         std::vector<std::pair<std::string, std::string>>{{"", "one\\0two"}, {",", "one,two"}}) {
        // The same two-item list is added twice, once with a literal backslash-zero as the default
        // separator and once with a comma named by /s. Both must store the same two strings, which
        // query prints joined by backslash-zero.
        std::vector<std::string> args = {"add", "HKCU\\Software\\KeltoSoft\\Quibex",
                                         "/v",  "List",
                                         "/t",  "REG_MULTI_SZ",
                                         "/d",  data,
                                         "/f"};
        // /s is appended only for the comma case; the other case relies on the tool's default
        // separator.
        if (!separator.empty()) {
            args.insert(args.end(), {"/s", separator});
        }
        // ASSERT stops the test on a failed add, since the query that follows would only repeat
        // the failure.
        ASSERT_EQ(reg(args).exitStatus, 0) << data;
        EXPECT_EQ(reg({"query", "HKCU\\Software\\KeltoSoft\\Quibex", "/v", "List"}).out,
                  "\nHKEY_CURRENT_USER\\Software\\KeltoSoft\\Quibex\n"
                  "    List    REG_MULTI_SZ    one\\0two\n\n")
            << data;
    }

    // Deleting the parent key with /f must also remove the subkey beneath it.
    auto removed = reg({"delete", "HKCU\\Software\\KeltoSoft", "/f"});
    EXPECT_EQ(removed.exitStatus, 0);
    EXPECT_FALSE(platform::RegistryKeyExists(RegistryRoot::CurrentUser, kQuibexKey));
}

// Without /f the tool asks on standard output and reads the answer from standard input. The answer
// is not echoed, so the prompt and the outcome message share one line.
TEST_F(RegToolTest, AsksBeforeOverwritingWithoutForce) {
    // No /t is given; the value is read back below as text.
    ASSERT_TRUE(reg({"add", "HKCU\\Software\\Q", "/v", "A", "/d", "one", "/f"}).exitStatus == 0);
    // Answering no must leave the stored value unchanged. Only the message and the value are
    // checked here, not the exit status.
    auto declined = reg({"add", "HKCU\\Software\\Q", "/v", "A", "/d", "two"}, "no\n");
    EXPECT_EQ(declined.out,
              "Value A exists, overwrite (Yes/No)? The operation was canceled by the user.\n");
    EXPECT_EQ(platform::RegistryValueText(
                  *platform::RegistryGetValue(RegistryRoot::CurrentUser, L"Software\\Q", L"A")),
              L"one");
    // Answering yes replaces the value.
    auto accepted = reg({"add", "HKCU\\Software\\Q", "/v", "A", "/d", "two"}, "yes\n");
    EXPECT_EQ(accepted.exitStatus, 0);
    EXPECT_EQ(platform::RegistryValueText(
                  *platform::RegistryGetValue(RegistryRoot::CurrentUser, L"Software\\Q", L"A")),
              L"two");
}

// Each failing call must exit with 1 and print Windows' error text on standard error. The usage
// hint names the verb that was parsed, or REG alone when no verb was recognized.
TEST_F(RegToolTest, ErrorsAreReportedLikeWindows) {
    struct ErrorCase {
        std::vector<std::string> args;
        std::string err;
    };
    const std::string notFound =
        "ERROR: The system was unable to find the specified registry key or value.\n";
    // Cases: a missing key, a missing value, the unknown root HKXX, no key argument, an unknown
    // switch, /v without a name, an unknown verb, no arguments at all, deleting a missing key, and
    // a /s separator that is either empty or two characters long.
    const ErrorCase kCases[] = {
        {{"query", "HKCU\\Software\\KeltoSoft\\Quibex"}, notFound},
        {{"query", "HKCU\\Software", "/v", "Missing"}, notFound},
        {{"query", "HKXX\\Software"},
         "ERROR: Invalid key name.\nType \"REG QUERY /?\" for usage.\n"},
        {{"query"}, "ERROR: Invalid syntax.\nType \"REG QUERY /?\" for usage.\n"},
        {{"query", "HKCU\\Software", "/z"},
         "ERROR: Invalid syntax.\nType \"REG QUERY /?\" for usage.\n"},
        {{"query", "HKCU\\Software", "/v"},
         "ERROR: Invalid syntax.\nType \"REG QUERY /?\" for usage.\n"},
        {{"frobnicate"}, "ERROR: Invalid syntax.\nType \"REG /?\" for usage.\n"},
        {{}, "ERROR: Invalid syntax.\nType \"REG /?\" for usage.\n"},
        {{"delete", "HKCU\\Software\\Nothing", "/f"}, notFound},
        {{"add", "HKCU\\Software", "/v", "M", "/t", "REG_MULTI_SZ", "/s", "", "/d", "a", "/f"},
         "ERROR: Invalid syntax.\nType \"REG ADD /?\" for usage.\n"},
        {{"add", "HKCU\\Software", "/v", "M", "/t", "REG_MULTI_SZ", "/s", "ab", "/d", "a", "/f"},
         "ERROR: Invalid syntax.\nType \"REG ADD /?\" for usage.\n"},
    };
    // Software is created so the cases on HKCU\Software name an existing key and only the value
    // they ask for is missing; the return value is not checked.
    platform::RegistryCreateKey(RegistryRoot::CurrentUser, L"Software");
    for (const auto& c : kCases) {
        auto result = reg(c.args);
        // With no arguments, args[0] would be out of range, so that case is labelled "(none)".
        EXPECT_EQ(result.exitStatus, 1) << (c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(result.err, c.err) << (c.args.empty() ? "(none)" : c.args[0]);
    }
}

}  // namespace
