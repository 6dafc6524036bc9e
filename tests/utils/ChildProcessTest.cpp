// Hidden child processes with piped standard handles, and the
// single-instance mutex.

#include <gtest/gtest.h>

#include <string>

#include "FreshMachine.h"
#include "ProcessRunner.h"
#include "platform/Handles.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "utils/ChildProcess.h"
#include "utils/Exception.h"
#include "utils/Pipe.h"
#include "utils/ProcessMutex.h"

namespace {

// The child program's Windows path, quoted for a command line.
std::wstring ChildProgram() {
    // Quoting the converted path keeps it one argument on the command line even if it contains
    // spaces; every test appends its own arguments after a leading space.
    return L"\"" + platform::FromHostPath(quibex::test::BuiltProgram("tests/utils/utils-child")) +
           L"\"";
}

// Everything a pipe end gives until the writers are gone.
std::string ReadAll(platform::Handle readEnd) {
    std::string text;
    char buffer[256];
    uint32_t got = 0;
    // The loop ends on a failed read or a read of zero bytes; once no writer is left the read
    // fails, as the Pipe test below shows, so the text is whole only after the child has closed
    // its end.
    while (platform::ReadFromHandle(readEnd, buffer, sizeof buffer, &got) && got > 0) {
        text.append(buffer, got);
    }
    return text;
}

uint32_t WaitForExitCode(const Utils::ChildProcess& child) {
    // Waits up to 20000 ms. The code starts as kStillActive, so a failed GetProcessExitCode leaves
    // that value instead of 0, and an exit-code check against 0 then fails too.
    EXPECT_EQ(platform::WaitForHandle(child.processInfo().process, 20000), platform::kWaitObject0);
    uint32_t code = platform::kStillActive;
    EXPECT_TRUE(platform::GetProcessExitCode(child.processInfo().process, &code));
    return code;
}

class ChildProcess : public quibex::test::FreshMachine {};

TEST_F(ChildProcess, OutputIsReadUntilTheChildEnds) {
    Utils::ChildProcess child;
    child.Start(ChildProgram() + L" echo hello \"quibex world\"");
    // The expected text has no trailing newline, so the comparison is exact on every byte the
    // child wrote.
    EXPECT_EQ(ReadAll(child.outputPipe().readEnd()), "hello quibex world");
    EXPECT_EQ(WaitForExitCode(child), 0u);
    EXPECT_NE(child.processInfo().processId, 0u);
    child.Close();
}

TEST_F(ChildProcess, AChildThatWritesNothingGivesEndOfDataAtOnce) {
    Utils::ChildProcess child;
    child.Start(ChildProgram() + L" silent");
    EXPECT_EQ(ReadAll(child.outputPipe().readEnd()), "");
    EXPECT_EQ(WaitForExitCode(child), 0u);
}

TEST_F(ChildProcess, ExitCodeAndStandardErrorAreKeptApart) {
    Utils::ChildProcess child;
    child.Start(ChildProgram() + L" stderr oops");
    // Standard output stays empty while the text goes to the separate error pipe; each pipe is
    // read to its own end.
    EXPECT_EQ(ReadAll(child.outputPipe().readEnd()), "");
    EXPECT_EQ(ReadAll(child.errorPipe().readEnd()), "oops");
    WaitForExitCode(child);

    Utils::ChildProcess failing;
    failing.Start(ChildProgram() + L" exit 3");
    EXPECT_EQ(ReadAll(failing.outputPipe().readEnd()), "");
    EXPECT_EQ(WaitForExitCode(failing), 3u);
}

// Everything ReadOutput gives.
std::string ReadOutputToEnd(Utils::ChildProcess& child) {
    std::string text;
    char buffer[1024];
    uint32_t got = 0;
    // ReadOutput returning false is the end of the output, so every read that returns true must
    // have delivered at least one byte.
    while (child.ReadOutput(buffer, sizeof buffer, &got)) {
        EXPECT_GT(got, 0u);
        text.append(buffer, got);
    }
    return text;
}

TEST_F(ChildProcess, StandardInputIsTheNullDevice) {
    // A child that reads its input to the end ends at once instead of waiting.
    Utils::ChildProcess child;
    child.Start(ChildProgram() + L" cat");
    EXPECT_EQ(ReadOutputToEnd(child), "");
    Utils::ChildEnding ending = child.WaitForEnd();
    EXPECT_FALSE(ending.Failed()) << ending.Describe();
}

TEST_F(ChildProcess, AFloodOnStandardErrorNeverStallsTheOutputAndOnlyItsEndIsKept) {
    // 3u << 20 is 3,145,728 bytes written to standard error while the test reads only standard
    // output.
    constexpr size_t kFlood = 3u << 20;  // far beyond what a pipe holds
    Utils::ChildProcess child;
    child.Start(ChildProgram() + L" flood " + std::to_wstring(kFlood));
    EXPECT_EQ(ReadOutputToEnd(child), "done");
    Utils::ChildEnding ending = child.WaitForEnd();
    EXPECT_FALSE(ending.Failed()) << ending.Describe();
    // errorBytes counts every byte of the flood, while errorTail is cut to kErrorTailBytes; its
    // last 64 bytes must be 63 'x' and a newline, so the kept part is the end of the flood, not
    // its start.
    EXPECT_EQ(child.errorBytes(), kFlood);
    ASSERT_EQ(child.errorTail().size(), Utils::ChildProcess::kErrorTailBytes);
    EXPECT_EQ(child.errorTail().substr(child.errorTail().size() - 64), std::string(63, 'x') + "\n");
}

TEST_F(ChildProcess, WaitingForTheEndReadsWhatTheOwnerNoLongerWants) {
    // The owner takes one piece and then waits: the child must still get
    // rid of megabytes of output, or neither would ever end.
    Utils::ChildProcess child;
    // 4u << 20 is 4,194,304 bytes of output, of which the test reads only one 16-byte piece before
    // waiting.
    child.Start(ChildProgram() + L" chatter " + std::to_wstring(4u << 20));
    char buffer[16];
    uint32_t got = 0;
    ASSERT_TRUE(child.ReadOutput(buffer, sizeof buffer, &got));
    Utils::ChildEnding ending = child.WaitForEnd();
    EXPECT_FALSE(ending.Failed()) << ending.Describe();
    // After WaitForEnd has drained the rest, no output is left to read.
    EXPECT_FALSE(child.ReadOutput(buffer, sizeof buffer, &got)) << "the output has ended";
}

struct EndingCase {
    const wchar_t* arguments;
    std::string output;
    bool failed;
    std::wstring description;
};

TEST_F(ChildProcess, TellsHowTheChildEnded) {
    const EndingCase cases[] = {
        {L" echo fine", "fine", false, L"exit code 0"},
        {L" exit 3", "", true, L"exit code 3"},
        {L" exit 255", "", true, L"exit code 255"},
        {L" killed", "dying", true, L"killed by signal 9"},
    };
    for (const EndingCase& c : cases) {
        Utils::ChildProcess child;
        // Each case uses a fresh ChildProcess, since a second Start on one object is refused.
        child.Start(ChildProgram() + c.arguments);
        EXPECT_EQ(ReadOutputToEnd(child), c.output);
        Utils::ChildEnding ending = child.WaitForEnd();
        EXPECT_EQ(ending.Failed(), c.failed) << ending.Describe();
        EXPECT_EQ(ending.Describe(), c.description);
    }
}

TEST(ChildEnding, DescribesSignalsAndExitCodes) {
    // With the first member true the signal number is reported, and the ending counts as failed,
    // even though the third member is 1.
    EXPECT_EQ((Utils::ChildEnding{true, 15, 1}).Describe(), L"killed by signal 15");
    EXPECT_TRUE((Utils::ChildEnding{true, 15, 1}).Failed());
    // 0xC0000005 is described as the unsigned decimal 3221225477, not as a negative number.
    EXPECT_EQ((Utils::ChildEnding{false, 0, 0xC0000005}).Describe(), L"exit code 3221225477");
    // A default-constructed ending counts as a success.
    EXPECT_FALSE((Utils::ChildEnding{}).Failed());
}

struct LengthCase {
    size_t length;
    bool starts;
};

// The command line must be shorter than 1024 characters.
const LengthCase kLengthCases[] = {{1000, true}, {1023, true}, {1024, false}, {5000, false}};

TEST_F(ChildProcess, CommandLinesOf1024CharactersOrMoreAreRefused) {
    for (const LengthCase& c : kLengthCases) {
        const std::wstring start = ChildProgram() + L" length ";
        // The prefix must be shorter than every case length, or c.length - start.size() would wrap
        // around as a size_t.
        ASSERT_LT(start.size(), c.length);
        const std::wstring commandLine = start + std::wstring(c.length - start.size(), L'x');
        Utils::ChildProcess child;
        if (c.starts) {
            child.Start(commandLine);
            EXPECT_EQ(ReadAll(child.outputPipe().readEnd()),
                      std::to_string(c.length - start.size()));
            EXPECT_EQ(WaitForExitCode(child), 0u);
            EXPECT_EQ(std::wstring(child.commandLine()), commandLine);
        } else {
            try {
                child.Start(commandLine);
                ADD_FAILURE() << "a command line of " << c.length << " characters was started";
            } catch (const Utils::Exception& refused) {
                EXPECT_STREQ(refused.what(), "") << "the classes throw with an empty message";
            }
            // A refused Start leaves no process handle and copies nothing into commandLine.
            EXPECT_EQ(child.processInfo().process, platform::kNoHandle);
            EXPECT_EQ(std::wstring(child.commandLine()), L"") << "nothing was copied";
        }
    }
}

TEST_F(ChildProcess, AMissingProgramThrowsAndCloseIsSafeTwice) {
    Utils::ChildProcess child;
    try {
        // A path that does not exist makes Start throw after its pipes were already made.
        child.Start(L"\"C:\\no\\such\\program.exe\" -x");
        ADD_FAILURE() << "a missing program was started";
    } catch (const Utils::Exception& failed) {
        EXPECT_STREQ(failed.what(), "");
    }
    // The failed Start keeps the pipe handles open; Close releases them, and calling it a second
    // time is allowed.
    EXPECT_NE(child.outputPipe().readEnd(), platform::kNoHandle) << "the handles stay for Close";
    child.Close();
    child.Close();
    EXPECT_EQ(child.outputPipe().readEnd(), platform::kNoHandle);
}

TEST_F(ChildProcess, ASecondStartIsRefused) {
    Utils::ChildProcess child;
    child.Start(ChildProgram() + L" silent");
    // The second Start throws even with a valid command line; the wait afterwards lets the first
    // child finish before the object goes away.
    EXPECT_THROW(child.Start(ChildProgram() + L" silent"), Utils::Exception);
    WaitForExitCode(child);
}

TEST(UtilsException, CarriesItsMessageInTheAnsiCodePage) {
    const Utils::Exception empty;
    EXPECT_STREQ(empty.what(), "");
    const Utils::Exception named(L"pipe");
    EXPECT_STREQ(named.what(), "pipe");
}

TEST(Pipe, CloseMarksBothEndsClosed) {
    Utils::Pipe pipe;
    EXPECT_NE(pipe.readEnd(), platform::kNoHandle);
    EXPECT_NE(pipe.writeEnd(), platform::kNoHandle);
    pipe.CloseWrite();
    EXPECT_EQ(pipe.writeEnd(), platform::kNoHandle);
    char byte = 0;
    uint32_t got = 0;
    // With the write end closed and no other writer, the read fails instead of blocking.
    EXPECT_FALSE(platform::ReadFromHandle(pipe.readEnd(), &byte, 1, &got))
        << "no writer left: end of data";
    pipe.Close();
    pipe.Close();
    EXPECT_EQ(pipe.readEnd(), platform::kNoHandle);
}

class SingleInstance : public quibex::test::FreshMachine {};

TEST_F(SingleInstance, SecondHolderIsRefusedUntilTheFirstReleases) {
    Utils::ProcessMutex first(L"Installer_Quibex");
    Utils::ProcessMutex second(L"Installer_Quibex");
    // NativeName puts a fixed prefix and an underscore before the given name; both objects use the
    // same name, so they contend for one mutex even inside one process.
    EXPECT_EQ(first.NativeName(), L"D1A547DB89C0BC61_Installer_Quibex");
    EXPECT_TRUE(first.Acquire());
    EXPECT_TRUE(first.Acquire()) << "a second Acquire on the same object does nothing";
    EXPECT_TRUE(first.IsHeld());
    // While the first object holds the mutex, the second is refused and reports it does not hold
    // it.
    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_FALSE(first.IsHeld());
    // Release on the first object frees the mutex for the second at once.
    EXPECT_TRUE(second.Acquire());
}

TEST_F(SingleInstance, OtherNamesDoNotCollide) {
    Utils::ProcessMutex installer(L"Installer_Quibex");
    Utils::ProcessMutex other(L"Installer_Other");
    // Different names give different mutexes, so both acquire at the same time.
    EXPECT_TRUE(installer.Acquire());
    EXPECT_TRUE(other.Acquire());
}

}  // namespace
