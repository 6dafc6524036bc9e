/*
 * Tests the platform layer's pipes, process start, waiting, exit reporting and process listing by
 * running a helper program, platform-child, whose first argument picks what it does (print, exit,
 * signal, echo, sleep, env, cwd, fds, cmdline, silent). PipedChild makes three inheritable pipes
 * and clears the flag on the parent's ends. It then starts the child with the other ends as its
 * standard handles and closes those ends in the parent, so that reading sees end of file once the
 * child ends. Its destructor ends a child that still runs and closes every handle it holds.
 * ProcessTest supplies the helper's path and copies of it under other names.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "FreshMachine.h"
#include "ProcessRunner.h"
#include "platform/Environment.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace {

namespace fs = std::filesystem;
using platform::Handle;
using platform::kNoHandle;

// A child with its three standard handles on pipes, as the installer's
// child-process helper starts it.
class PipedChild {
public:
    // The result is StartProcess's; LastError is saved at once, before the Close calls below can
    // change it, so error() tells why a start failed.
    bool Start(const std::wstring& commandLine, bool inheritHandles = true,
               const std::wstring& folder = L"") {
        // All three pipes are made inheritable so the child's ends can be handed on; the parent's
        // ends lose the flag next. If the child held the write end of its own input, it would
        // never see its input end.
        for (auto* pipe : {&in_, &out_, &err_}) {
            // On a failed pipe the ones already made stay open until the destructor closes them.
            if (!platform::CreateAnonymousPipe(&pipe->read, &pipe->write, true)) {
                return false;
            }
        }
        platform::SetHandleInheritable(out_.read, false);
        platform::SetHandleInheritable(err_.read, false);
        platform::SetHandleInheritable(in_.write, false);
        platform::ProcessStartup startup;
        startup.useStdHandles = true;
        startup.hidden = true;
        startup.stdInput = in_.read;
        startup.stdOutput = out_.write;
        startup.stdError = err_.write;
        const bool started =
            platform::StartProcess(L"", commandLine, inheritHandles, folder, startup, &info_);
        error_ = platform::LastError();
        // Without these closes the parent would still hold writers of the child's output, and
        // reading would never reach end of file (see the silent-child test).
        Close(out_.write);
        Close(err_.write);
        Close(in_.read);
        return started;
    }
    // A child still active is ended with code 1, so tests that leave a sleeping child do not leave
    // it running. Then every handle is closed; Close skips those already at kNoHandle.
    ~PipedChild() {
        if (info_.process != kNoHandle) {
            uint32_t code = 0;
            platform::GetProcessExitCode(info_.process, &code);
            if (code == platform::kStillActive) {
                platform::TerminateProcess(info_.process, 1);
            }
        }
        for (Handle* h : {&in_.read, &in_.write, &out_.read, &out_.write, &err_.read, &err_.write,
                          &info_.process, &info_.thread}) {
            Close(*h);
        }
    }

    // Everything the child writes until it closes its output.
    std::string ReadAll() {
        // ReadFromHandle returns false once the writer is gone (broken pipe), which ends the loop;
        // each read appends at most 1024 bytes.
        std::string text;
        char buffer[1024];
        uint32_t got = 0;
        while (platform::ReadFromHandle(out_.read, buffer, sizeof buffer, &got)) {
            text.append(buffer, got);
        }
        return text;
    }
    uint32_t ExitCode() {
        // Waits at most 30000 ms for the child to end before reading its code.
        EXPECT_EQ(platform::WaitForHandle(info_.process, 30000), platform::kWaitObject0);
        uint32_t code = 0;
        EXPECT_TRUE(platform::GetProcessExitCode(info_.process, &code));
        return code;
    }
    // Closing the write end lets an echoing child see the end of its input.
    void CloseInput() { Close(in_.write); }
    Handle input() const { return in_.write; }
    Handle errors() const { return err_.read; }
    const platform::ProcessInformation& info() const { return info_; }
    uint32_t error() const { return error_; }

    struct Pipe {
        Handle read = kNoHandle;
        Handle write = kNoHandle;
    };

private:
    // Resetting to kNoHandle lets Start, CloseInput and the destructor all call Close on the same
    // handle without closing it twice.
    static void Close(Handle& handle) {
        if (handle != kNoHandle) {
            platform::CloseHandle(handle);
            handle = kNoHandle;
        }
    }
    // Each Pipe holds the parent's end and the child's end; the child's ends are closed in the
    // parent right after the start.
    Pipe in_, out_, err_;
    platform::ProcessInformation info_;
    uint32_t error_ = 0;
};

class ProcessTest : public quibex::test::FreshMachine {
protected:
    // The built helper's host path turned into a C: style path.
    std::wstring child() const {
        return platform::FromHostPath(quibex::test::BuiltProgram("tests/platform/platform-child"));
    }
    // Quotes keep a path with blanks as a single program name on the command line.
    std::wstring quotedChild() const { return L"\"" + child() + L"\""; }
    // A copy of the child program under another name, without execute bit.
    std::wstring copyChildAs(const std::wstring& windowsPath) {
        auto host = platform::ToHostPath(windowsPath);
        fs::create_directories(fs::path(*host).parent_path());
        fs::copy_file(quibex::test::BuiltProgram("tests/platform/platform-child"), *host,
                      fs::copy_options::overwrite_existing);
        // Only owner read and write remain, so running the copy proves a start does not need the
        // execute bit.
        fs::permissions(*host, fs::perms::owner_read | fs::perms::owner_write);
        return windowsPath;
    }
};

TEST_F(ProcessTest, PipesCarryBytesAndReportTheirEnd) {
    Handle read = kNoHandle, write = kNoHandle;
    ASSERT_TRUE(platform::CreateAnonymousPipe(&read, &write, false));
    uint32_t count = 0;
    // Six bytes for the six letters of "status"; count reports how many went in.
    ASSERT_TRUE(platform::WriteToHandle(write, "status", 6, &count));
    EXPECT_EQ(count, 6u);
    char buffer[16];
    ASSERT_TRUE(platform::ReadFromHandle(read, buffer, sizeof buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "status");
    ASSERT_TRUE(platform::CloseHandle(write));
    // Once the only writer is closed a read fails with kErrorBrokenPipe and a count of 0;
    // ReadAll's loop ends on this.
    EXPECT_FALSE(platform::ReadFromHandle(read, buffer, sizeof buffer, &count));
    EXPECT_EQ(platform::LastError(), platform::kErrorBrokenPipe);
    EXPECT_EQ(count, 0u);
    ASSERT_TRUE(platform::CloseHandle(read));
    // The first close cleared the handle, so a second close of the same value fails.
    EXPECT_FALSE(platform::CloseHandle(read)) << "closing twice is an error";

    // Writing into a pipe nobody reads fails instead of ending the process.
    ASSERT_TRUE(platform::CreateAnonymousPipe(&read, &write, false));
    // The read end goes first, so the write has no reader.
    platform::CloseHandle(read);
    EXPECT_FALSE(platform::WriteToHandle(write, "x", 1, &count));
    EXPECT_EQ(platform::LastError(), platform::kErrorNoData);
    platform::CloseHandle(write);
    // A number that no call here returned as a handle gives kErrorInvalidHandle.
    EXPECT_FALSE(platform::ReadFromHandle(0x12345, buffer, 1, &count));
    EXPECT_EQ(platform::LastError(), platform::kErrorInvalidHandle);
}

TEST_F(ProcessTest, ChildOutputAndExitCodes) {
    struct ExitCase {
        std::wstring arguments;
        std::string output;
        uint32_t exitCode;
    };
    // Quotes around an argument do not reach the child's output; an exit of 255 checks the top of
    // the byte range; the two wide characters come back as their UTF-8 bytes.
    const ExitCase kCases[] = {
        {L" print \"State=Success\"", "State=Success", 0},
        {L" exit 3", "", 3},
        {L" exit 255", "", 255},
        {L" print \"\u5D29\u6E83\"", "\xE5\xB4\xA9\xE6\xBA\x83", 0},
    };
    for (const auto& c : kCases) {
        PipedChild process;
        ASSERT_TRUE(process.Start(quotedChild() + c.arguments)) << process.error();
        EXPECT_EQ(process.ReadAll(), c.output);
        EXPECT_EQ(process.ExitCode(), c.exitCode);
    }
}

TEST_F(ProcessTest, WaitingForAnyHandleNamesTheFirstSignalled) {
    PipedChild process;
    ASSERT_TRUE(process.Start(quotedChild() + L" echo"));
    Handle out = kNoHandle;
    Handle in = kNoHandle;
    ASSERT_TRUE(platform::CreateAnonymousPipe(&out, &in, false));
    // The result is kWaitObject0 plus the index of the first ready handle in this order: a local
    // pipe, the child's error pipe, the child process.
    const Handle handles[] = {out, process.errors(), process.info().process};
    // A 20 ms wait times out while nothing is ready.
    EXPECT_EQ(platform::WaitForAnyHandle(handles, 20), platform::kWaitTimeout)
        << "no data, no writer gone, the child runs";
    uint32_t count = 0;
    ASSERT_TRUE(platform::WriteToHandle(in, "x", 1, &count));
    EXPECT_EQ(platform::WaitForAnyHandle(handles, platform::kInfinite), platform::kWaitObject0)
        << "data waits in the first pipe";
    char byte = 0;
    // Reading the byte empties the pipe again, so pipe 0 is no longer ready while its writer stays
    // open.
    ASSERT_TRUE(platform::ReadFromHandle(out, &byte, 1, &count));
    process.CloseInput();  // the child's input ends: it ends, and so do its pipes
    const Handle childOnly[] = {process.info().process};
    // The child is awaited alone first, so its ending and its closed pipes have taken effect
    // before the polls with a timeout of 0.
    EXPECT_EQ(platform::WaitForAnyHandle(childOnly, 20000), platform::kWaitObject0);
    // The error pipe (index 1) and the process (index 2) are both ready; the lower index is the
    // one reported.
    EXPECT_EQ(platform::WaitForAnyHandle(handles, 0), platform::kWaitObject0 + 1)
        << "the child's error pipe has lost its writer";
    platform::CloseHandle(in);
    // With its writer closed, pipe 0 is ready again and wins over index 1.
    EXPECT_EQ(platform::WaitForAnyHandle(handles, 0), platform::kWaitObject0)
        << "the first pipe has lost its writer";
    platform::CloseHandle(out);
    // One closed handle in the array makes the whole wait fail with kWaitFailed instead of naming
    // another handle.
    EXPECT_EQ(platform::WaitForAnyHandle(handles, 0), platform::kWaitFailed) << "a closed handle";
}

TEST_F(ProcessTest, TellsHowAChildEnded) {
    struct EndingCase {
        std::wstring arguments;
        bool bySignal;
        int signal;
        uint32_t exitCode;
    };
    // An exit sets bySignal false and gives the code as is; an ending by signal reports the signal
    // with the exit code shown, 1 for signals 9 and 15 and the listed value for 11.
    const EndingCase kCases[] = {
        {L" exit 0", false, 0, 0},
        {L" exit 3", false, 0, 3},
        {L" signal 9", true, 9, 1},
        {L" signal 15", true, 15, 1},
        {L" signal 11", true, 11, 0xC0000005},
    };
    for (const auto& c : kCases) {
        PipedChild process;
        ASSERT_TRUE(process.Start(quotedChild() + c.arguments)) << process.error();
        platform::ProcessEnding ending;
        // ExitCode waits for the end first, so GetProcessEnding is asked only about a finished
        // child.
        EXPECT_EQ(process.ExitCode(), c.exitCode);
        ASSERT_TRUE(platform::GetProcessEnding(process.info().process, &ending));
        EXPECT_EQ(ending.bySignal, c.bySignal);
        EXPECT_EQ(ending.signal, c.signal);
        EXPECT_EQ(ending.exitCode, c.exitCode);
    }
    PipedChild running;
    ASSERT_TRUE(running.Start(quotedChild() + L" sleep 60000"));
    platform::ProcessEnding ending;
    // GetProcessEnding returns false while the child still runs.
    EXPECT_FALSE(platform::GetProcessEnding(running.info().process, &ending)) << "still running";
    ASSERT_TRUE(platform::TerminateProcess(running.info().process, 7));
    ASSERT_TRUE(platform::GetProcessEnding(running.info().process, &ending));
    EXPECT_FALSE(ending.bySignal) << "TerminateProcess ends with an exit code, as on Windows";
    EXPECT_EQ(ending.exitCode, 7u);
}

TEST_F(ProcessTest, ChildThatWritesNothingGivesEndOfFileAtOnce) {
    PipedChild process;
    ASSERT_TRUE(process.Start(quotedChild() + L" silent"));
    // A parent that kept its copy of the write end would wait here for ever.
    auto read = std::async(std::launch::async, [&] { return process.ReadAll(); });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "no end of file: the parent still holds the child's output pipe";
    EXPECT_EQ(read.get(), "");
    EXPECT_EQ(process.ExitCode(), 0u);
}

TEST_F(ProcessTest, ChildReadsItsInput) {
    PipedChild process;
    ASSERT_TRUE(process.Start(quotedChild() + L" echo"));
    uint32_t count = 0;
    // 18 bytes: two lines of nine bytes each, newline included.
    ASSERT_TRUE(platform::WriteToHandle(process.input(), "line one\nline two\n", 18, &count));
    // Closing the input ends the echoing child, which closes its output, so ReadAll returns.
    process.CloseInput();
    EXPECT_EQ(process.ReadAll(), "line one\nline two\n");
    EXPECT_EQ(process.ExitCode(), 0u);
}

TEST_F(ProcessTest, RunningChildIsStillActiveUntilTerminated) {
    PipedChild process;
    ASSERT_TRUE(process.Start(quotedChild() + L" sleep 60000"));
    uint32_t code = 0;
    // A running child's exit code reads as kStillActive, and a 10 ms wait on it times out.
    ASSERT_TRUE(platform::GetProcessExitCode(process.info().process, &code));
    EXPECT_EQ(code, platform::kStillActive);
    EXPECT_EQ(platform::WaitForHandle(process.info().process, 10), platform::kWaitTimeout);
    // The code given to TerminateProcess, 7, becomes the child's exit code.
    ASSERT_TRUE(platform::TerminateProcess(process.info().process, 7));
    EXPECT_EQ(process.ExitCode(), 7u);
    // The thread handle is signalled once the process has ended, as the process handle is.
    EXPECT_EQ(platform::WaitForHandle(process.info().thread, 1000), platform::kWaitObject0);
    EXPECT_FALSE(platform::TerminateProcess(process.info().process, 8)) << "it has ended already";
}

TEST_F(ProcessTest, DownloadedProgramWithoutExecuteBitRuns) {
    const std::wstring package =
        copyChildAs(L"C:\\Program Files (x86)\\Quibex\\__Package_Quibex.exe");
    PipedChild process;
    ASSERT_TRUE(process.Start(L"\"" + package + L"\" print started")) << process.error();
    EXPECT_EQ(process.ReadAll(), "started");
    EXPECT_EQ(process.ExitCode(), 0u);
}

TEST_F(ProcessTest, StartFailuresSayWhy) {
    // A file ending in .exe whose bytes are plain text, for kErrorBadExeFormat.
    writeFile(driveC() / "text.exe", "this is no program");
    struct FailureCase {
        const char* what;
        std::wstring commandLine;
        std::wstring folder;
        uint32_t error;
    };
    // A missing program and a bare name found on no search path both give kErrorFileNotFound; a
    // missing current folder gives kErrorDirectory although the program exists.
    const FailureCase kCases[] = {
        {"a missing program", L"\"C:\\missing\\setup.exe\" /S", L"", platform::kErrorFileNotFound},
        {"a program name found nowhere", L"no_such_program_q.exe", L"",
         platform::kErrorFileNotFound},
        {"a missing current folder", quotedChild() + L" silent", L"C:\\missing",
         platform::kErrorDirectory},
        {"a file that is no program", L"C:\\text.exe", L"", platform::kErrorBadExeFormat},
    };
    for (const auto& c : kCases) {
        PipedChild process;
        EXPECT_FALSE(process.Start(c.commandLine, true, c.folder)) << c.what;
        EXPECT_EQ(process.error(), c.error) << c.what;
    }
}

// In cmdline mode the child prints its raw command line, then each argument it parsed in brackets,
// one per line.
TEST_F(ProcessTest, ChildGetsItsExactCommandLine) {
    const std::wstring package = copyChildAs(L"C:\\Pkg\\__Package_Quibex.exe");
    const std::wstring line =
        L"\"" + package +
        L"\" cmdline /S -console=show -inslang=\"zh-CN\" "
        L"-instdir=\"C:\\Program Files (x86)\\Quibex\" /D=C:\\Program Files (x86)\\Quibex";
    PipedChild process;
    ASSERT_TRUE(process.Start(line));
    const std::string output = process.ReadAll();
    // The raw line must arrive unchanged, compared as UTF-8.
    const std::string expectedLine = platform::WideToMultiByte(line, platform::kCodePageUtf8);
    EXPECT_EQ(output.substr(0, output.find('\n')), expectedLine);
    // Quotes inside an argument are dropped and the blanks between them kept, so -instdir=...
    // stays one argument.
    EXPECT_NE(output.find("[-instdir=C:\\Program Files (x86)\\Quibex]\n"), std::string::npos)
        << output;
    // Without quotes the /D= value splits at each blank into three arguments.
    EXPECT_NE(output.find("[/D=C:\\Program]\n[Files]\n[(x86)\\Quibex]\n"), std::string::npos)
        << output;
}

TEST_F(ProcessTest, ChildSeesTheInstallersEnvironmentAndFolder) {
    const std::wstring mine = L"from the installer";
    // Set through the platform layer only; the child must still see it.
    ASSERT_TRUE(platform::SetEnvironmentVariable(L"QUIBEX_FROM_PARENT", &mine));
    setEnv("QUIBEX_REMOVED_BY_PARENT", "host value");
    // Set on the host through the fixture, then removed through the platform layer; the child must
    // not see it.
    ASSERT_TRUE(platform::SetEnvironmentVariable(L"QUIBEX_REMOVED_BY_PARENT", nullptr));
    struct EnvCase {
        std::wstring arguments;
        std::wstring expected;
    };
    // A variable the child lacks prints as "(none)"; APPDATA must match what the platform layer
    // reports.
    const EnvCase kCases[] = {
        {L" env APPDATA", *platform::GetEnvironmentVariable(L"APPDATA")},
        {L" env QUIBEX_FROM_PARENT", mine},
        {L" env QUIBEX_NEVER_SET", L"(none)"},
        {L" env QUIBEX_REMOVED_BY_PARENT", L"(none)"},
        // Host programs find the machine's temporary folder, too.
        {L" env TMPDIR",
         std::getenv("TMPDIR") != nullptr
             ? platform::MultiByteToWide(std::getenv("TMPDIR"), platform::kCodePageUtf8)
             : platform::MultiByteToWide(*platform::ToHostPath(platform::TempDirectory()),
                                         platform::kCodePageUtf8)},
    };
    for (const auto& c : kCases) {
        PipedChild process;
        ASSERT_TRUE(process.Start(quotedChild() + c.arguments));
        EXPECT_EQ(process.ReadAll(),
                  platform::WideToMultiByte(c.expected, platform::kCodePageUtf8));
    }
    fs::create_directories(driveC() / "Work Folder");
    PipedChild inFolder;
    // The folder is named in lower case, yet the child reports the case it was created with.
    ASSERT_TRUE(inFolder.Start(quotedChild() + L" cwd", true, L"c:\\work folder"));
    EXPECT_EQ(inFolder.ReadAll(), "C:\\Work Folder");
}

TEST_F(ProcessTest, OnlyInheritableHandlesReachTheChild) {
    // In fds mode the child prints how many descriptors it got besides the standard ones; 0 when
    // inheritance is off.
    const auto inheritedBy = [&](bool inheritHandles) {
        PipedChild process;
        EXPECT_TRUE(process.Start(quotedChild() + L" fds", inheritHandles));
        return std::stoi(process.ReadAll());
    };
    // The count is measured first because the test process may already hold inheritable handles of
    // its own.
    const int before = inheritedBy(true);
    Handle read = kNoHandle, write = kNoHandle;
    ASSERT_TRUE(platform::CreateAnonymousPipe(&read, &write, true));
    // Both ends of an inheritable pipe reach the child, adding 2.
    EXPECT_EQ(inheritedBy(true), before + 2) << "both ends of an inheritable pipe";
    EXPECT_EQ(inheritedBy(false), 0) << "without inheritance only the standard handles";
    platform::SetHandleInheritable(read, false);
    platform::SetHandleInheritable(write, false);
    EXPECT_EQ(inheritedBy(true), before) << "non-inheritable handles stay with the installer";
    platform::CloseHandle(read);
    platform::CloseHandle(write);

    // A descriptor some library opened (a socket, a file) is no handle the
    // installer marked inheritable: Linux would hand it on, Windows does not.
    const int library = open("/dev/null", O_RDONLY);
    ASSERT_GE(library, 0);
    EXPECT_EQ(inheritedBy(true), before) << "a library's descriptor reached the child";
    close(library);
}

TEST_F(ProcessTest, ProgramsWithoutFolderAreFoundBesideTheInstaller) {
    PipedChild process;
    // A bare name with no folder and no extension must resolve to the helper in the test program's
    // folder.
    ASSERT_TRUE(process.Start(L"platform-child print beside")) << process.error();
    EXPECT_EQ(process.ReadAll(), "beside");
}

TEST_F(ProcessTest, SnapshotListsFullExecutableNames) {
    // The name is longer than the 15 characters Linux keeps as a process's short name, so a cut
    // name would not match.
    const std::wstring copy = copyChildAs(L"C:\\Temp\\Quibex_un_asa_long_name.exe");
    PipedChild process;
    ASSERT_TRUE(process.Start(L"\"" + copy + L"\" sleep 60000"));
    const auto names = platform::RunningProcessNames();
    EXPECT_NE(std::find(names.begin(), names.end(), L"Quibex_un_asa_long_name.exe"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), L"platform_process_test"), names.end());
    // IsProcessRunning compares names without regard to case.
    EXPECT_TRUE(platform::IsProcessRunning(L"quibex_un_asa_long_name.EXE"));
    ASSERT_TRUE(platform::TerminateProcess(process.info().process, 1));
    // Waiting for the end makes sure the process is gone before the last check.
    process.ExitCode();
    EXPECT_FALSE(platform::IsProcessRunning(L"Quibex_un_asa_long_name.exe"));
}

TEST_F(ProcessTest, SnapshotListsOnlyTheProcessesOfItsOwnMachine) {
    // Another system root is another machine: its programs are not ours.
    const std::wstring copy = copyChildAs(L"C:\\Temp\\Quibex_on_this_root.exe");
    PipedChild process;
    ASSERT_TRUE(process.Start(L"\"" + copy + L"\" sleep 60000"));
    EXPECT_TRUE(platform::IsProcessRunning(L"Quibex_on_this_root.exe"));

    // A sibling folder of the system root, named with "-other", made and set through
    // QUIBEX_SYSROOT to act as a second machine.
    const auto otherRoot = sysroot().parent_path() / (sysroot().filename().string() + "-other");
    std::filesystem::create_directories(otherRoot);
    setEnv("QUIBEX_SYSROOT", otherRoot.string());
    EXPECT_FALSE(platform::IsProcessRunning(L"Quibex_on_this_root.exe"))
        << "a program of another machine is listed";
    // The test process itself is found under the other root as well.
    EXPECT_TRUE(platform::IsProcessRunning(L"platform_process_test"))
        << "the calling process always sees itself";

    // The same root with a trailing slash must count as this machine again.
    setEnv("QUIBEX_SYSROOT", sysroot().string() + "/");
    EXPECT_TRUE(platform::IsProcessRunning(L"Quibex_on_this_root.exe"))
        << "a trailing slash names the same root";
    ASSERT_TRUE(platform::TerminateProcess(process.info().process, 1));
    process.ExitCode();
    // The other root is removed after the child has ended.
    std::filesystem::remove_all(otherRoot);
}

}  // namespace
