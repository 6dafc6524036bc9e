// The package's installer run as a real child process: its command line, its
// status lines and the one final event of each run.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "EventRecorder.h"
#include "SampleMachine.h"
#include "app/settings/InstallerSettings.h"
#include "install/CInstaller.h"
#include "install/InstallEvents.h"
#include "install/InstallPreparation.h"

namespace quibex::test {
namespace {

// Machine paths that Host() maps to host files; kPackageCommand is the quoted package path that
// CInstaller is given as its command.
constexpr wchar_t kPackage[] = L"C:\\Downloads\\__Package_Quibex.exe";
constexpr wchar_t kFolder[] = L"C:\\Program Files\\Quibex";
const std::wstring kPackageCommand = std::wstring(L"\"") + kPackage + L"\"";

// Adds the success and failure counts; each run must send exactly one of them, so the tests expect
// 1.
size_t FinalEvents(const EventRecorder& log) {
    return log.count(IST_CODE_SUCCESS) + log.count(IST_CODE_FAIL);
}

class InstallerRun : public SampleMachine {
protected:
    // Every test starts with the built package at kPackage; AMissingPackageFailsAsNotStartable
    // removes it again.
    void SetUp() override {
        SampleMachine::SetUp();
        Place(BuiltPackage(), kPackage);
    }

    // One run into `folder`, waited for to its end (the runner's worker included).
    void run(const std::wstring& folder, const std::wstring& installCommand = L"") {
        // The install command goes through the shared settings singleton, and
        // HandsEveryChoiceToThePackage shows it carried verbatim in the built command line.
        InstallerSettings::Instance().InstCmd = installCommand;
        CInstaller installer(log.callback(), kPackageCommand, folder);
        // Desktop off and quick start on, then console admin on and process admin off; these
        // appear as -dsc=false -ssc=true -adminact=true -authorizationact=false in the expected
        // line of HandsEveryChoiceToThePackage.
        installer.SetShortcuts(false, true);
        installer.SetAdminRights(true, false);
        installer.SetLanguage(L"zh-CN");
        installer.Start();
        // On a timeout this ASSERT ends only this helper, so commandLine, codePage and version
        // stay unread.
        ASSERT_TRUE(log.waitFor({IST_CODE_SUCCESS, IST_CODE_FAIL})) << Describe(log.events());
        commandLine = installer.commandLine();
        codePage = installer.codePage();
        version = installer.installedVersion();
    }

    EventRecorder log;
    std::wstring commandLine;
    // Stays -1 until a run stores the code page the runner used to read the package's output.
    int codePage = -1;
    InstalledVersion version;
};

// Expects START first, PROGRESS at 0 second, and SUCCESS last with value 0 from the child's
// State=Success line, plus the paths taken from its status lines, version 1.7.9 and code page
// 65001.
TEST_F(InstallerRun, InstallsTheProductAndReportsEachStep) {
    run(kFolder);
    auto events = log.events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].code, IST_CODE_START);
    EXPECT_EQ(events[1].code, IST_CODE_PROGRESS);
    EXPECT_EQ(events[1].value, 0.0);
    EXPECT_EQ(events.back().code, IST_CODE_SUCCESS) << Describe(events);
    EXPECT_EQ(events.back().value, 0.0) << "the child said State=Success";
    EXPECT_EQ(FinalEvents(log), 1u);
    EXPECT_EQ(log.first(IST_CODE_INST_PATH).text, kFolder);
    EXPECT_EQ(log.first(IST_CODE_EXE_PATH).text, std::wstring(kFolder) + L"\\Quibex.exe");
    EXPECT_EQ(log.first(IST_CODE_UNINST_EXE).text, std::wstring(kFolder) + L"\\uninst.exe");
    EXPECT_EQ(log.first(IST_CODE_UNINST_EP).text, std::wstring(kFolder) + L"\\uninst.exe");
    EXPECT_EQ(log.first(IST_CODE_STARTUP_STYLE).value, 1.0);
    EXPECT_EQ(version.major, 1);
    EXPECT_EQ(version.minor, 7);
    EXPECT_EQ(version.patch, 9);
    EXPECT_EQ(codePage, 65001);
    EXPECT_TRUE(std::filesystem::exists(Host(kFolder) / "Quibex.exe"));
    EXPECT_TRUE(std::filesystem::exists(Host(kFolder) / "uninst.exe"));
}

TEST_F(InstallerRun, HandsEveryChoiceToThePackage) {
    run(kFolder, L"-startup=UserStartup");
    EXPECT_EQ(commandLine, kPackageCommand +
                               L" /S -console=show -version=1.0.0 -adminact=true"
                               L" -authorizationact=false -dsc=false -ssc=true -inslang=\"zh-CN\""
                               L" -startup=UserStartup -instdir=\"C:\\Program Files\\Quibex\""
                               L" /D=C:\\Program Files\\Quibex");
    // install.ini is written by the sample package from what it parsed; each entry is searched
    // with its newline, so a value that is only a prefix of the real one does not pass.
    std::string options = readFile(Host(kFolder) / "install.ini");
    for (const char* line :
         {"Silent=true", "Console=show", "AdminAct=true", "AuthorizationAct=false",
          "DesktopShortcut=false", "QuickStartShortcut=true", "Language=zh-CN",
          "InstDir=C:\\Program Files\\Quibex", "Destination=C:\\Program Files\\Quibex"}) {
        EXPECT_NE(options.find(std::string(line) + "\n"), std::string::npos)
            << "the package did not get " << line << " in:\n"
            << options;
    }
    // The -startup=UserStartup switch gives startup style 2, against 1 in the default run.
    EXPECT_EQ(log.first(IST_CODE_STARTUP_STYLE).value, 2.0);
}

struct SilentCase {
    const wchar_t* faults;
    int finalCode;
    double value;
    const wchar_t* text;
};

class SilentPackage : public InstallerRun, public ::testing::WithParamInterface<SilentCase> {};

// Exactly three events: the package prints no status line, so nothing comes between progress and
// the verdict, and the value says how it ended (1 for exit 0, 3 for a non-zero exit or a kill).
TEST_P(SilentPackage, IsJudgedByHowItEnded) {
    run(kFolder, GetParam().faults);
    auto events = log.events();
    ASSERT_EQ(events.size(), 3u) << Describe(events);
    EXPECT_EQ(events[0].code, IST_CODE_START);
    EXPECT_EQ(events[1].code, IST_CODE_PROGRESS);
    EXPECT_EQ(events[2].code, GetParam().finalCode) << Describe(events);
    EXPECT_EQ(events[2].value, GetParam().value) << "ended without a deciding line";
    EXPECT_EQ(events[2].text, GetParam().text);
}

// A package that prints nothing and exits 0 counts as installed; any other
// ending without a verdict is a failure that says how the package ended.
INSTANTIATE_TEST_SUITE_P(Table, SilentPackage,
                         ::testing::Values(SilentCase{L"-fault=silent", IST_CODE_SUCCESS, 1.0, L""},
                                           SilentCase{L"-fault=silent,exit3", IST_CODE_FAIL, 3.0,
                                                      L"exit code 3"},
                                           SilentCase{L"-fault=silent,killed", IST_CODE_FAIL, 3.0,
                                                      L"killed by signal 9"}));

// This package prints status lines such as InstPath but no verdict, and it still ends in one
// success, with value 1.
TEST_F(InstallerRun, APackageThatEndsWithoutAVerdictCountsAsInstalled) {
    run(kFolder, L"-fault=noverdict");
    EXPECT_EQ(log.first(IST_CODE_INST_PATH).text, kFolder);
    EXPECT_EQ(log.events().back().code, IST_CODE_SUCCESS);
    EXPECT_EQ(log.events().back().value, 1.0);
    EXPECT_EQ(FinalEvents(log), 1u);
}

// The failure text is the runner's fixed message, not anything taken from the package.
TEST_F(InstallerRun, AFailWordFailsTheInstallation) {
    run(kFolder, L"-fault=fail");
    EXPECT_EQ(log.events().back().code, IST_CODE_FAIL);
    EXPECT_EQ(log.events().back().text, L"安装包安装失败");
    EXPECT_EQ(FinalEvents(log), 1u);
}

TEST_F(InstallerRun, AFolderThePackageCannotWriteGivesItsError) {
    // Making Quibex.exe's place a directory makes the package's write fail; the runner reports
    // value 1000 and a text naming the folder.
    std::filesystem::create_directories(Host(kFolder) / "Quibex.exe");  // a folder in the way
    run(kFolder);
    RecordedEvent last = log.events().back();
    EXPECT_EQ(last.code, IST_CODE_FAIL);
    EXPECT_EQ(last.value, 1000.0);
    EXPECT_EQ(last.text, std::wstring(L"无法写入安装目录：") + kFolder);
    EXPECT_EQ(FinalEvents(log), 1u);
}

// An encode line switches the reading to code page 936; the non-ASCII folder and the welcome
// message must decode to the same wide text.
TEST_F(InstallerRun, ReadsOutputInCodePage936AfterTheEncodeLine) {
    const std::wstring folder = L"C:\\软件\\Quibex";
    run(folder, L"-fault=cp936");
    EXPECT_EQ(codePage, 936);
    EXPECT_EQ(log.first(IST_CODE_INST_PATH).text, folder);
    EXPECT_EQ(log.first(IST_CODE_MESSAGE).text, L"欢迎使用Quibex");
    EXPECT_TRUE(std::filesystem::exists(Host(folder) / "Quibex.exe"));
}

TEST_F(InstallerRun, OutputInExact1024ByteBurstsKeepsItsLinesWhole) {
    // The package cuts its "InstPath=" line with the end of a 1024-byte burst.
    run(kFolder, L"-fault=burst");
    EXPECT_EQ(log.first(IST_CODE_INST_PATH).text, kFolder) << Describe(log.events());
    EXPECT_EQ(log.first(IST_CODE_EXE_PATH).text, std::wstring(kFolder) + L"\\Quibex.exe");
    EXPECT_EQ(log.events().back().code, IST_CODE_SUCCESS);
    EXPECT_EQ(log.events().back().value, 0.0);
    EXPECT_EQ(FinalEvents(log), 1u);
}

// The package waits for the release file, whose path it gets from the environment. Success is sent
// on its success line while the package still runs, and the installer's destructor at the end of
// the block waits for the worker, which waits for the package.
TEST_F(InstallerRun, APackageThatRunsOnAfterSuccessKeepsTheRunnerWaiting) {
    auto release = sysroot() / "release-the-package";
    setEnv("QUIBEX_SAMPLE_RELEASE", release.string());
    InstallerSettings::Instance().InstCmd = L"-fault=linger";
    {
        CInstaller installer(log.callback(), kPackageCommand, kFolder);
        installer.Start();
        ASSERT_TRUE(log.waitFor({IST_CODE_SUCCESS, IST_CODE_FAIL}));
        EXPECT_EQ(log.events().back().code, IST_CODE_SUCCESS);
        EXPECT_EQ(log.events().back().value, 0.0) << "success is sent at once";
        EXPECT_TRUE(IsProcessNameRunning(L"__Package_Quibex.exe"))
            << "the package still runs after its success line";
        // Written inside the block so the package can end and the destructor's wait can return.
        writeFile(release, "go");
    }  // the runner's worker ends only after the package has ended
    EXPECT_FALSE(IsProcessNameRunning(L"__Package_Quibex.exe"));
    // Anything the package prints after its success line must not add a second verdict.
    EXPECT_EQ(log.count(IST_CODE_SUCCESS), 1u) << "no second success: " << Describe(log.events());
    EXPECT_EQ(log.count(IST_CODE_FAIL), 0u);
}

// Without the package file the start fails with value 2 and an empty text, still in exactly three
// events.
TEST_F(InstallerRun, AMissingPackageFailsAsNotStartable) {
    std::filesystem::remove(Host(kPackage));
    run(kFolder);
    auto events = log.events();
    ASSERT_EQ(events.size(), 3u) << Describe(events);
    EXPECT_EQ(events[2].code, IST_CODE_FAIL);
    EXPECT_EQ(events[2].value, 2.0);
    EXPECT_EQ(events[2].text, L"");
}

// A 1000-character folder pushes the line past the 1023 characters Fits allows; the run fails with
// value 2, like a package that cannot start, yet commandLine is still recorded.
TEST_F(InstallerRun, ACommandLineTooLongForTheChildFailsWithoutStartingIt) {
    std::wstring folder = L"C:\\" + std::wstring(1000, L'q');
    run(folder);
    auto events = log.events();
    ASSERT_EQ(events.size(), 3u) << Describe(events);
    EXPECT_EQ(events[2].code, IST_CODE_FAIL);
    EXPECT_EQ(events[2].value, 2.0);
    EXPECT_GT(commandLine.size(), 1023u);
}

// The second Start waits for the first run's worker, so the counts are two STARTs, one FAIL and
// one SUCCESS.
TEST_F(InstallerRun, StartsAgainAfterAFailedRun) {
    InstallerSettings::Instance().InstCmd = L"-fault=fail";
    CInstaller installer(log.callback(), kPackageCommand, kFolder);
    installer.Start();
    ASSERT_TRUE(log.waitFor({IST_CODE_FAIL}));
    InstallerSettings::Instance().InstCmd.clear();
    installer.Start();  // waits for the first run's worker, then runs again
    ASSERT_TRUE(log.waitFor({IST_CODE_SUCCESS}));
    EXPECT_EQ(log.count(IST_CODE_START), 2u);
    EXPECT_EQ(log.count(IST_CODE_FAIL), 1u);
    EXPECT_EQ(log.count(IST_CODE_SUCCESS), 1u);
}

// Checks that a line cut at the end of the first run's last burst is dropped rather than joined
// onto the second run's first line.
TEST_F(InstallerRun, ASecondRunReadsNothingLeftFromTheFirst) {
    // The first run's verdict comes in a burst that ends inside the next line.
    InstallerSettings::Instance().InstCmd = L"-fault=fail,burst";
    CInstaller installer(log.callback(), kPackageCommand, kFolder);
    installer.Start();
    ASSERT_TRUE(log.waitFor({IST_CODE_FAIL}));
    InstallerSettings::Instance().InstCmd.clear();
    installer.Start();
    ASSERT_TRUE(log.waitFor({IST_CODE_SUCCESS}));
    auto events = log.events();
    EXPECT_EQ(log.count(IST_CODE_INST_PATH), 1u) << Describe(events);
    EXPECT_EQ(log.first(IST_CODE_INST_PATH).text, kFolder)
        << "the cut line of the first run was not put in front of the second";
}

struct MisbehaviourCase {
    const char* fault;   // the package's misbehaviour
    int finalCode;       // its one final event
    double value;        // and that event's value
    std::wstring text;   // and text
    bool installed;      // the product's files are there afterwards
    const char* logged;  // in the diagnostic log when the package ended
};

class PackageMisbehaviour : public InstallerRun,
                            public ::testing::WithParamInterface<MisbehaviourCase> {};

// The runner writes its diagnostics to the file named by QUIBEX_DEBUG_OUTPUT, which the test reads
// after the run.
TEST_P(PackageMisbehaviour, EndsTheRunWithOneVerdictAndNothingLeftRunning) {
    const auto debugLog = sysroot() / "debug-output.log";
    setEnv("QUIBEX_DEBUG_OUTPUT", debugLog.string());
    // Widens the fault name char by char; that works for the ASCII names in the table.
    InstallerSettings::Instance().InstCmd =
        std::wstring(L"-fault=") +
        std::wstring(GetParam().fault, GetParam().fault + std::strlen(GetParam().fault));
    {
        CInstaller installer(log.callback(), kPackageCommand, kFolder);
        installer.Start();
        // The installer is destroyed at the end of the block, so every later check sees the run
        // fully ended.
        ASSERT_TRUE(log.waitFor({IST_CODE_SUCCESS, IST_CODE_FAIL})) << Describe(log.events());
    }  // the run's worker has ended: the package was read to its end and waited for
    EXPECT_FALSE(IsProcessNameRunning(L"__Package_Quibex.exe"));
    auto events = log.events();
    EXPECT_EQ(FinalEvents(log), 1u) << Describe(events);
    RecordedEvent last = events.back();
    EXPECT_EQ(last.code, GetParam().finalCode) << Describe(events);
    EXPECT_EQ(last.value, GetParam().value);
    EXPECT_EQ(last.text, GetParam().text);
    EXPECT_EQ(std::filesystem::exists(Host(kFolder) / "Quibex.exe"), GetParam().installed);
    const std::string diagnostics = readFile(debugLog);
    EXPECT_NE(diagnostics.find(GetParam().logged), std::string::npos)
        << diagnostics.substr(0, 4000);
}

// The last argument names each test after its fault, so every fault must be a valid test name, as
// these plain words are.
INSTANTIATE_TEST_SUITE_P(
    Table, PackageMisbehaviour,
    ::testing::Values(
        // Standard error is drained; its end goes to the diagnostic log.
        MisbehaviourCase{"flood", IST_CODE_SUCCESS, 0.0, L"", true,
                         "trace: the last line of standard error"},
        // Standard input is the null device: reading it ends at once.
        MisbehaviourCase{"stdin", IST_CODE_SUCCESS, 0.0, L"", true, "child ended: exit code 0"},
        // Megabytes of "Error=" and "State=Fail" after the verdict are read and dropped.
        MisbehaviourCase{"chatter", IST_CODE_SUCCESS, 0.0, L"", true, "child ended: exit code 0"},
        MisbehaviourCase{"killed", IST_CODE_FAIL, 3.0, L"killed by signal 9", false,
                         "child ended: killed by signal 9"},
        MisbehaviourCase{"exit3", IST_CODE_FAIL, 3.0, L"exit code 3", false,
                         "child ended: exit code 3"}),
    [](const ::testing::TestParamInfo<MisbehaviourCase>& item) { return item.param.fault; });

TEST_F(InstallerRun, AFolderEndingInABackslashKeepsTheNextSwitchApart) {
    // Quoted by the Windows rules, the folder's last backslash does not take
    // the closing quote with it, so "/D=" stays a switch of its own.
    const std::wstring folder = L"C:\\Apps\\Quibex\\";
    run(folder);
    EXPECT_EQ(log.events().back().code, IST_CODE_SUCCESS) << Describe(log.events());
    std::string options = readFile(Host(folder) / "install.ini");
    // The newline after the trailing backslash proves the package got the folder whole, with the
    // backslash kept and no quote attached.
    EXPECT_NE(options.find("InstDir=C:\\Apps\\Quibex\\\n"), std::string::npos) << options;
    EXPECT_NE(options.find("Destination=C:\\Apps\\Quibex\\\n"), std::string::npos) << options;
}

}  // namespace
}  // namespace quibex::test
