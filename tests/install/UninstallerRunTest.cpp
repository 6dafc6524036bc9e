// An earlier installation's uninstaller run as a real child process.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EventRecorder.h"
#include "SampleMachine.h"
#include "install/CUnInstaller.h"
#include "install/InstallEvents.h"
#include "install/InstallPreparation.h"

namespace quibex::test {
namespace {

// Runs an earlier installation's uninstaller through CUnInstaller as a real child process, then
// checks the events it reports, the files it leaves and the command line it built. The fixture
// installs into kFolder on the sample machine and places a copy of that folder's uninst.exe at
// kCopy. Each test starts a runner and waits until one of the three final codes is recorded, then
// inspects the events. The environment variable QUIBEX_SAMPLE_UNINSTALL_FAULT makes the sample
// uninstaller misbehave in named ways, and every run must still end with exactly one final event.
constexpr wchar_t kFolder[] = L"C:\\Program Files (x86)\\Quibex";
// The runner is pointed at this copy, which lives outside kFolder, and the process checks below
// look for its file name.
constexpr wchar_t kCopy[] = L"C:\\Temp\\Quibex_un_asa.exe";

// Counts a run's verdict events. Each test expects exactly one, so a success followed by a stray
// failure or error shows up as 2.
size_t FinalEvents(const EventRecorder& log) {
    return log.count(UNIST_CODE_SUCCESS) + log.count(UNIST_CODE_FAIL) + log.count(UNIST_CODE_ERROR);
}

class UninstallerRun : public SampleMachine {
protected:
    void SetUp() override {
        SampleMachine::SetUp();
        InstallDirectly(kFolder);
        // Host maps the machine path to the host file system. The copy keeps a runnable
        // uninstaller outside the folder whose files the tests expect to disappear.
        Place(Host(std::wstring(kFolder) + L"\\uninst.exe"), kCopy);
    }

    // Starts the uninstaller and blocks until a final code is recorded. It keeps the command line
    // the runner built for the first test, and the runner is destroyed on return.
    void run(const std::wstring& uninstaller, const std::wstring& folder) {
        CUnInstaller runner(log.callback(), uninstaller, folder);
        runner.Start();
        ASSERT_TRUE(log.waitFor({UNIST_CODE_SUCCESS, UNIST_CODE_FAIL, UNIST_CODE_ERROR}));
        commandLine = runner.commandLine();
    }

    EventRecorder log;
    std::wstring commandLine;
};

TEST_F(UninstallerRun, RemovesTheEarlierInstallation) {
    run(kCopy, kFolder);
    auto events = log.events();
    ASSERT_FALSE(events.empty());
    // Progress 0.0 comes first. In the missing-file case below no progress is recorded, so the
    // file check happens before this event.
    EXPECT_EQ(events.front().code, UNIST_CODE_PROGRESS);
    EXPECT_EQ(events.front().value, 0.0);
    EXPECT_EQ(events.back().code, UNIST_CODE_SUCCESS) << Describe(events);
    EXPECT_EQ(events.back().value, 0.0) << "the uninstaller said State=Success";
    EXPECT_EQ(FinalEvents(log), 1u);
    EXPECT_FALSE(std::filesystem::exists(Host(kFolder) / "Quibex.exe"));
    EXPECT_FALSE(std::filesystem::exists(Host(kFolder) / "uninst.exe"));

    // The expected command line depends on the rights of whoever runs the test. For example, a
    // console user who is an administrator running a process that is not elevated gives
    // -adminact=true -authorizationact=false, followed by -console=show and _?= with the
    // installation folder.
    AdminRights rights = QueryAdminRights();
    auto word = [](bool b) { return std::wstring(b ? L"true" : L"false"); };
    EXPECT_EQ(commandLine, std::wstring(kCopy) + L" /S -adminact=" +
                               word(rights.consoleUserIsAdmin) + L" -authorizationact=" +
                               word(rights.processIsAdmin) + L" -console=show _?=" + kFolder);
}

// A nonexistent uninstaller yields a single failure with value 1.0 and no leading progress.
TEST_F(UninstallerRun, AMissingUninstallerGivesOnlyItsFailure) {
    run(L"C:\\Temp\\nothing-here.exe", kFolder);
    auto events = log.events();
    ASSERT_EQ(events.size(), 1u) << Describe(events);
    EXPECT_EQ(events[0].code, UNIST_CODE_FAIL);
    EXPECT_EQ(events[0].value, 1.0);
    EXPECT_EQ(events[0].text, L"可执行卸载文件不存在");
    EXPECT_TRUE(std::filesystem::exists(Host(kFolder) / "Quibex.exe")) << "nothing was started";
}

TEST_F(UninstallerRun, AnUninstallerThatEndsWithoutAVerdictCountsAsDone) {
    setEnv("QUIBEX_SAMPLE_UNINSTALL_FAULT", "noverdict");
    run(kCopy, kFolder);
    // Success with value 1.0, rather than the 0.0 of a run that reported State=Success, marks an
    // uninstaller that ended without a verdict.
    EXPECT_EQ(log.events().back().code, UNIST_CODE_SUCCESS);
    EXPECT_EQ(log.events().back().value, 1.0);
    EXPECT_EQ(FinalEvents(log), 1u);
}

// Pairs a fault name for the sample uninstaller with the start that the final error text must
// have.
struct FailureCase {
    const char* fault;
    std::wstring textStart;
};

class UninstallerFailure : public UninstallerRun,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UninstallerFailure, EndsTheRunWithAnError) {
    setEnv("QUIBEX_SAMPLE_UNINSTALL_FAULT", GetParam().fault);
    {
        // The runner lives only in this block, so it has been destroyed before the process check
        // below.
        CUnInstaller runner(log.callback(), kCopy, kFolder);
        runner.Start();
        ASSERT_TRUE(log.waitFor({UNIST_CODE_SUCCESS, UNIST_CODE_FAIL, UNIST_CODE_ERROR}));
    }  // the run reads on until the uninstaller has ended
    EXPECT_FALSE(IsProcessNameRunning(L"Quibex_un_asa.exe"));
    RecordedEvent last = log.events().back();
    EXPECT_EQ(last.code, UNIST_CODE_ERROR) << Describe(log.events());
    // Only the text's start is compared. substr clips to the text's length, so a shorter text
    // fails the comparison rather than throwing.
    EXPECT_EQ(last.text.substr(0, GetParam().textStart.size()), GetParam().textStart);
    EXPECT_EQ(FinalEvents(log), 1u);
    // An error leaves the earlier installation in place.
    EXPECT_TRUE(std::filesystem::exists(Host(kFolder) / "Quibex.exe"));
}

INSTANTIATE_TEST_SUITE_P(Table, UninstallerFailure,
                         ::testing::Values(FailureCase{"error", L"无法删除 "},
                                           FailureCase{"fail", L"安装包卸载失败"},
                                           // Ended before any verdict: the text says how.
                                           FailureCase{"killed", L"killed by signal 9"},
                                           FailureCase{"exit3", L"exit code 3"}));

class UninstallerMisbehaviour : public UninstallerRun,
                                public ::testing::WithParamInterface<const char*> {};

// Each fault still lets the sample uninstaller remove the files. The run must report one success
// with value 0.0 and ignore whatever the child writes after its verdict.
TEST_P(UninstallerMisbehaviour, StillRemovesTheEarlierInstallationWithOneVerdict) {
    setEnv("QUIBEX_SAMPLE_UNINSTALL_FAULT", GetParam());
    {
        CUnInstaller runner(log.callback(), kCopy, kFolder);
        runner.Start();
        ASSERT_TRUE(log.waitFor({UNIST_CODE_SUCCESS, UNIST_CODE_FAIL, UNIST_CODE_ERROR}));
    }
    EXPECT_FALSE(IsProcessNameRunning(L"Quibex_un_asa.exe"));
    EXPECT_EQ(log.events().back().code, UNIST_CODE_SUCCESS) << Describe(log.events());
    EXPECT_EQ(log.events().back().value, 0.0);
    EXPECT_EQ(FinalEvents(log), 1u) << Describe(log.events());
    EXPECT_FALSE(std::filesystem::exists(Host(kFolder) / "Quibex.exe"));
}

// Flooding standard error, reading standard input, and megabytes of
// "Error=" and "State=Fail" lines after "State=Success".
INSTANTIATE_TEST_SUITE_P(Table, UninstallerMisbehaviour,
                         ::testing::Values("flood", "stdin", "chatter"));

TEST_F(UninstallerRun, ACommandLineTooLongForTheChildFailsWithoutStartingIt) {
    run(kCopy, L"C:\\" + std::wstring(1100, L'q'));
    auto events = log.events();
    ASSERT_EQ(events.size(), 2u) << Describe(events);
    EXPECT_EQ(events[0].code, UNIST_CODE_PROGRESS);
    EXPECT_EQ(events[1].code, UNIST_CODE_FAIL);
    EXPECT_EQ(events[1].value, 2.0);
    EXPECT_TRUE(std::filesystem::exists(Host(kFolder) / "Quibex.exe"));
}

}  // namespace
}  // namespace quibex::test
