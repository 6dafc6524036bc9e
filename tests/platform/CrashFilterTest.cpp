/*
 * Runs crash-child once per case and checks two things: the child ends by the expected signal, and
 * its report file holds exactly the expected lines. Those lines show the filter ran once, even
 * when two threads crash or CRASH_AGAIN is set.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "FreshMachine.h"
#include "ProcessRunner.h"

namespace {

namespace fs = std::filesystem;

class CrashFilterTest : public quibex::test::FreshMachine {};

TEST_F(CrashFilterTest, FilterRunsOnceThenTheProcessEndsByItsSignal) {
    struct CrashCase {
        const char* how;
        int signal;
        const char* line;
        bool again;
    };
    const CrashCase kCases[] = {
        {"segv", SIGSEGV, "filter C0000005 11\n", false},
        {"segv-thread", SIGSEGV, "filter C0000005 11\n", false},
        {"abort", SIGABRT, "filter 40000015 6\n", false},
        {"fpe", SIGFPE, "filter C0000090 8\n", false},
        {"ill", SIGILL, "filter C000001D 4\n", false},
        {"segv", SIGSEGV, "filter C0000005 11\n", true},
        // Two threads crash: one report, finished before the process ends.
        {"two-threads", SIGSEGV, "filter C0000005 11\ndone\n", false},
    };
    for (const auto& c : kCases) {
        // Each case writes its own report under sysroot; "-again" keeps the repeated segv case
        // apart from the first.
        const fs::path report =
            sysroot() / (std::string(c.how) + (c.again ? "-again" : "") + ".txt");
        // These options turn off the sanitizer's own handling of the four signals, so the filter
        // under test is what sees the crash.
        std::map<std::string, std::optional<std::string>> env = {
            {"ASAN_OPTIONS", "handle_segv=0:handle_abort=0:handle_sigill=0:handle_sigfpe=0"}};
        if (c.again) {
            env["CRASH_AGAIN"] = "1";
        }
        auto result = quibex::test::RunProcess(
            {quibex::test::BuiltProgram("tests/platform/crash-child"), c.how, report.string()},
            env);
        EXPECT_EQ(result.signal, c.signal) << c.how << ": " << result.err;
        EXPECT_EQ(readFile(report), c.line) << c.how;
    }
}

}  // namespace
