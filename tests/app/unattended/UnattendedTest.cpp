// quibex-setup -unattended=true as a process: one installation against a
// real package server, with each of its exit statuses.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FreshMachine.h"
#include "LoopbackHttpServer.h"
#include "ProcessRunner.h"
#include "package_server/PackageServer.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace quibex::test {
namespace {

// The install folder most tests pass with -installdir. Tests map it to the host with Host to
// inspect files, and compare it with the InstallPath registry value.
constexpr char kFolder[] = "C:\\Apps\\Quibex";
// The expected refusal line while the product, or a program under the uninstaller copy's name, is
// running. The message's CR LF shows as ^M^J, so the whole message stays on one output line.
constexpr char kProductRunningLine[] =
    "refused 安装程序检测到Quibex^M^J正在运行，请退出程序后再安装";

// One parsed "event" line. The value stays a string so tests compare exactly what was printed,
// e.g. "1000" and "0", with no float rounding.
struct EventLine {
    int code = 0;
    std::string value;
    std::string text;
};

// Scans stdout and keeps only lines beginning with "event "; "folder", "earlier", "result" and
// "refused" lines are skipped. For "event 2004 1000 a b" it yields code 2004, value "1000" and
// text "a b", in output order.
std::vector<EventLine> EventLines(const std::string& out) {
    std::vector<EventLine> events;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("event ", 0) != 0) {
            continue;
        }
        // Six characters is the length of the "event " prefix.
        std::istringstream fields(line.substr(6));
        EventLine event;
        // The code is read as an int and the value as one blank-delimited word; everything after
        // it, inner blanks included, becomes the text.
        fields >> event.code >> event.value;
        std::getline(fields, event.text);
        // getline keeps the single separating blank in front of the text, and only that one is
        // dropped. For "event 3009 0  " the text is therefore one blank; a line with no text gives
        // an empty text.
        if (!event.text.empty() && event.text[0] == ' ') {
            event.text.erase(0, 1);
        }
        events.push_back(event);
    }
    return events;
}

// Matches whole lines only. The leading "\n" lets the first line match, and the trailing "\n"
// keeps "result 0" from matching "result 01"; a last line without a newline never matches.
bool HasLine(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

std::string RegistryText(const wchar_t* name) {
    auto value = platform::RegistryGetValue(platform::RegistryRoot::CurrentUser,
                                            L"Software\\KeltoSoft\\Quibex", name);
    if (!value) {
        return "<none>";
    }
    return platform::WideToMultiByte(platform::RegistryValueText(*value).value_or(L"<not text>"),
                                     platform::kCodePageUtf8);
}

// Each test gets a fresh machine from FreshMachine plus two local servers: a collector that
// accepts every POST with an empty answer, and a package server that offers the sample package as
// product "355".
class Unattended : public FreshMachine {
protected:
    void SetUp() override {
        FreshMachine::SetUp();
        // The regex ".*" makes any POST path succeed; the setup is pointed at this server through
        // QUIBEX_COLLECTOR_URL.
        collector_.server().Post(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        collector_.start();
        setEnv("QUIBEX_COLLECTOR_URL", collector_.url("/sa?project=pc"));
        // QUIBEX_SHELL_OPEN_LOG names the file where the setup records what it asks the shell to
        // open. InstallsRecordsAndStartsTheProduct reads it to check that the product was started.
        shellLog_ = sysroot() / "shell-open.log";
        setEnv("QUIBEX_SHELL_OPEN_LOG", shellLog_.string());

        // The package server serves this folder, which holds only the built sample setup program.
        auto root = sysroot() / "server";
        std::filesystem::create_directories(root);
        std::filesystem::copy_file(BuiltProgram("tools/sample-package/QuibexSetup.exe"),
                                   root / "QuibexSetup.exe");
        server_ = std::make_unique<tools::PackageServer>(root);
        server_->addProduct("355", "QuibexSetup.exe");
        server_->start();
    }

    // The package server stops before the machine it runs on is torn down.
    void TearDown() override {
        server_->stop();
        FreshMachine::TearDown();
    }

    // Runs quibex-setup unattended with -downloadtype=3, and adds product 355's URL unless the
    // caller passed -downloadurl. The caller's options follow these; env gives the child's
    // environment changes, and the run is allowed 120 seconds.
    ProcessResult runSetup(std::vector<std::string> options,
                           const std::map<std::string, std::optional<std::string>>& env = {}) {
        std::vector<std::string> argv = {BuiltProgram("app/quibex-setup"), "-unattended=true",
                                         "-downloadtype=3"};
        // Only an option starting with "-downloadurl=" counts. ADownloadThatFailsExitsWithOne
        // passes its own URL, which must not be joined by the default one.
        bool hasUrl = false;
        for (const auto& option : options) {
            hasUrl = hasUrl || option.rfind("-downloadurl=", 0) == 0;
        }
        if (!hasUrl) {
            argv.push_back("-downloadurl=" + server_->productUrl("355"));
        }
        argv.insert(argv.end(), options.begin(), options.end());
        return RunProcess(argv, env, std::chrono::seconds(120));
    }

    // Maps a Windows path such as kFolder to its place on the host; a path that cannot be mapped
    // gives the fixed path /nonexistent.
    static std::filesystem::path Host(const std::string& windowsPath) {
        return platform::ToHostPath(platform::MultiByteToWide(windowsPath, platform::kCodePageUtf8))
            .value_or("/nonexistent");
    }

    LoopbackHttpServer collector_;
    std::unique_ptr<tools::PackageServer> server_;
    std::filesystem::path shellLog_;
};

// A full run starts with event 1001 and ends with 2003 and value "0". It prints the folder, event
// 3000 with the folder and "result 0", writes set.ini and both registry values, leaves no
// __Package_Quibex.exe, and names the product in the shell log.
TEST_F(Unattended, InstallsRecordsAndStartsTheProduct) {
    ProcessResult result = runSetup({std::string("-installdir=") + kFolder});
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
    auto events = EventLines(result.out);
    ASSERT_FALSE(events.empty()) << result.out;
    EXPECT_EQ(events.front().code, 1001);
    EXPECT_EQ(events.back().code, 2003);
    EXPECT_EQ(events.back().value, "0");
    EXPECT_TRUE(HasLine(result.out, std::string("folder ") + kFolder)) << result.out;
    EXPECT_TRUE(HasLine(result.out, std::string("event 3000 0 ") + kFolder)) << result.out;
    EXPECT_TRUE(HasLine(result.out, "result 0")) << result.out;

    EXPECT_TRUE(std::filesystem::exists(Host(kFolder) / "Quibex.exe"));
    EXPECT_FALSE(std::filesystem::exists(Host(kFolder) / "__Package_Quibex.exe"));
    EXPECT_EQ(RegistryText(L"InstallPath"), kFolder);
    EXPECT_EQ(RegistryText(L"UnInstallEp"), std::string(kFolder) + "\\uninst.exe");
    std::string setIni = readFile(Host(kFolder) / "set.ini");
    EXPECT_NE(setIni.find("AppName=Quibex"), std::string::npos) << setIni;
    EXPECT_NE(setIni.find("DeviceID="), std::string::npos) << setIni;
    EXPECT_NE(readFile(shellLog_).find(std::string(kFolder) + "\\Quibex.exe"), std::string::npos)
        << "the product was not started: " << readFile(shellLog_);
}

// Without -installdir the second run takes the folder the first recorded. It prints the earlier
// uninstaller's path, begins with event 5002 instead of 1001, prints "event 5003 0", and still
// ends with 2003.
TEST_F(Unattended, ASecondRunRemovesTheFirstInstallationBeforeInstallingAgain) {
    ASSERT_EQ(runSetup({std::string("-installdir=") + kFolder}).exitStatus, 0);
    ProcessResult again = runSetup({});  // the default folder is the earlier one now
    ASSERT_EQ(again.exitStatus, 0) << again.out << again.err;
    EXPECT_TRUE(HasLine(again.out, std::string("folder ") + kFolder)) << again.out;
    EXPECT_TRUE(HasLine(again.out, std::string("earlier ") + kFolder + "\\uninst.exe"));
    auto events = EventLines(again.out);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().code, 5002);
    EXPECT_EQ(events.back().code, 2003);
    EXPECT_TRUE(HasLine(again.out, "event 5003 0")) << again.out;
}

// The -override=false option reaches the package through -instcmd.
TEST_F(Unattended, AnInstallationThatForbidsOverridingIsNotRemovedFirst) {
    // The package writes "IsOverride=false" into the folder's set.ini.
    ASSERT_EQ(
        runSetup({std::string("-installdir=") + kFolder, "-instcmd=-override=false"}).exitStatus,
        0);
    ProcessResult again = runSetup({});
    ASSERT_EQ(again.exitStatus, 0) << again.out << again.err;
    EXPECT_TRUE(HasLine(again.out, std::string("folder ") + kFolder)) << again.out;
    // No "earlier " line means no removal was tried; the first event 1001 shows the second run
    // proceeded like a fresh installation.
    EXPECT_EQ(again.out.find("earlier "), std::string::npos) << again.out;
    auto events = EventLines(again.out);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().code, 1001) << "installed over the earlier one: " << again.out;
}

// Product "404" is not registered with the package server, so the download fails. The run exits 1
// after event 1004 and never writes InstallPath.
TEST_F(Unattended, ADownloadThatFailsExitsWithOne) {
    ProcessResult result = runSetup(
        {"-downloadurl=" + server_->productUrl("404"), std::string("-installdir=") + kFolder});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    auto events = EventLines(result.out);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, 1004);
    EXPECT_EQ(RegistryText(L"InstallPath"), "<none>") << "nothing was recorded";
}

// With -fault=fail the sample package fails. The run exits 2 and prints event 2004 with value 0
// and the failure text; no package file stays behind and nothing is recorded.
TEST_F(Unattended, AnInstallationThatFailsExitsWithTwo) {
    ProcessResult result =
        runSetup({std::string("-installdir=") + kFolder, "-instcmd=-fault=fail"});
    EXPECT_EQ(result.exitStatus, 2) << result.out << result.err;
    EXPECT_TRUE(HasLine(result.out, "event 2004 0 安装包安装失败")) << result.out;
    EXPECT_FALSE(std::filesystem::exists(Host(kFolder) / "__Package_Quibex.exe"));
    EXPECT_EQ(RegistryText(L"InstallPath"), "<none>");
}

// The sample uninstaller reads QUIBEX_SAMPLE_UNINSTALL_FAULT. With "error" the earlier
// installation cannot be removed, so the run ends with event 5005 and status 3, and the loop
// checks that download event 1001 never appears.
TEST_F(Unattended, AnEarlierInstallationThatCannotBeRemovedExitsWithThree) {
    ASSERT_EQ(runSetup({std::string("-installdir=") + kFolder}).exitStatus, 0);
    ProcessResult result = runSetup({}, {{"QUIBEX_SAMPLE_UNINSTALL_FAULT", "error"}});
    EXPECT_EQ(result.exitStatus, 3) << result.out << result.err;
    auto events = EventLines(result.out);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, 5005);
    for (const auto& event : events) {
        EXPECT_NE(event.code, 1001) << "no download after a failed removal";
    }
}

// TMP is shared like /tmp, and another user made the installer's old fixed
// temporary folder there, open to everyone, with a program under the name
// the uninstaller's copy gets.
TEST_F(Unattended, TheEarlierUninstallerNeverRunsFromAFolderAnotherUserPrepared) {
    // A normal first installation, so the second run finds an earlier uninstaller to copy and run.
    ASSERT_EQ(runSetup({std::string("-installdir=") + kFolder}).exitStatus, 0);
    // 65534 is the usual uid of the nobody account; the chown calls below need the test to hold
    // the right to change owners, else the ASSERT stops the test.
    constexpr uid_t kNobody = 65534;
    const auto shared = driveC() / "shared";
    const auto planted = shared / "~KeltoTemp.92482B06FB471E17";
    const auto trap = sysroot() / "planted-program-ran";
    // A shell script that creates the trap file if it is ever executed.
    const std::string plantedProgram = "#!/bin/sh\ntouch " + trap.string() + "\n";
    writeFile(planted / "Quibex_un_asa.exe", plantedProgram);
    // 01777 makes the shared folder writable by everyone with the sticky bit set, as /tmp is.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    for (const auto& entry : {planted, planted / "Quibex_un_asa.exe"}) {
        // A gid of -1 leaves the group unchanged. Both the folder and the program become owned by
        // nobody and open to all.
        ASSERT_EQ(chown(entry.c_str(), kNobody, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(chmod(entry.c_str(), 0777), 0);
    }
    // QUIBEX_DEBUG_OUTPUT names the file for the setup's debug lines; the path of the uninstaller
    // copy is read back from it.
    const auto debug = sysroot() / "debug-output.log";

    // TMP and TEMP both point at the shared folder, so the setup's temporary files land beside the
    // planted folder.
    ProcessResult again = runSetup(
        {},
        {{"TMP", "C:\\shared"}, {"TEMP", "C:\\shared"}, {"QUIBEX_DEBUG_OUTPUT", debug.string()}});
    ASSERT_EQ(again.exitStatus, 0) << again.out << again.err;
    EXPECT_TRUE(HasLine(again.out, "event 5003 0")) << "the earlier installation was removed";
    EXPECT_FALSE(std::filesystem::exists(trap)) << "the planted program never ran";
    EXPECT_EQ(readFile(planted / "Quibex_un_asa.exe"), plantedProgram) << "nor was it replaced";

    const std::string log = readFile(debug);
    const std::string copiedTo = "uninstaller copied to ";
    const size_t at = log.find(copiedTo);
    ASSERT_NE(at, std::string::npos) << log;
    // Takes the text after "uninstaller copied to " up to that line's first CR or LF. If neither
    // follows, find_first_of gives npos, and substr takes the rest of the log.
    const std::string copy =
        log.substr(at + copiedTo.size(), log.find_first_of("\r\n", at) - at - copiedTo.size());
    // The copy must sit in a folder whose name is the fixed name followed by a dot and more, so a
    // new folder is used instead of the planted one.
    EXPECT_EQ(copy.rfind("C:\\shared\\~KeltoTemp.92482B06FB471E17.", 0), 0u) << copy;
    EXPECT_FALSE(std::filesystem::exists(Host(copy))) << "the copy is deleted after use";
    std::vector<std::string> left;
    // Afterwards the shared folder must hold only the planted folder, so the run's own temporary
    // folder has been removed.
    for (const auto& entry : std::filesystem::directory_iterator(shared)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"~KeltoTemp.92482B06FB471E17"})
        << "the run's own folder is gone, the other user's is untouched";
}

struct VerdictCase {
    const char* fault;  // what the package says right behind "State=Success"
    int status;         // the exit status: the first verdict of the run decides
    EventLine after;    // the event printed after 2003
};

// Each VerdictCase runs on its own fresh machine through the fixture's SetUp.
class UnattendedVerdict : public Unattended, public ::testing::WithParamInterface<VerdictCase> {};

// The package reports success and then something more. Event 2003 must be second to last, the
// case's event must be last, and status and "result" line follow the first verdict.
TEST_P(UnattendedVerdict, PrintsWhatThePackageSaidAfterItsVerdict) {
    ProcessResult result = runSetup({std::string("-installdir=") + kFolder,
                                     std::string("-instcmd=-fault=") + GetParam().fault});
    EXPECT_EQ(result.exitStatus, GetParam().status) << result.out << result.err;
    auto events = EventLines(result.out);
    ASSERT_GE(events.size(), 2u) << result.out;
    EXPECT_EQ(events[events.size() - 2].code, 2003) << result.out;
    EXPECT_EQ(events.back().code, GetParam().after.code) << result.out;
    EXPECT_EQ(events.back().value, GetParam().after.value) << result.out;
    EXPECT_EQ(events.back().text, GetParam().after.text) << result.out;
    EXPECT_TRUE(HasLine(result.out, "result " + std::to_string(GetParam().status))) << result.out;
}

// "afterword" adds event 2002 with value "1" and no text; "recant" adds 2004 with value "1000" and
// a text. Both still exit 0, because 2003 came first.
INSTANTIATE_TEST_SUITE_P(Table, UnattendedVerdict,
                         ::testing::Values(VerdictCase{"afterword", 0, {2002, "1", ""}},
                                           VerdictCase{
                                               "recant", 0, {2004, "1000", "安装后校验失败"}}));

struct MisbehaviourCase {
    const char* fault;  // how the package's installer treats its parent
    int status;         // the exit status of quibex-setup
    EventLine last;     // the last event printed
};

class UnattendedMisbehaviour : public Unattended,
                               public ::testing::WithParamInterface<MisbehaviourCase> {};

// Flooding output, reading stdin or chattering must not make the run hang. InstallPath is recorded
// only when the status is 0, and __Package_Quibex.exe never remains in the folder.
TEST_P(UnattendedMisbehaviour, EndsWithTheRightStatusAndRecordsOnlyAnInstallation) {
    ProcessResult result = runSetup({std::string("-installdir=") + kFolder,
                                     std::string("-instcmd=-fault=") + GetParam().fault});
    ASSERT_FALSE(result.timedOut) << result.out;
    EXPECT_EQ(result.exitStatus, GetParam().status) << result.out << result.err;
    EXPECT_TRUE(HasLine(result.out, "result " + std::to_string(GetParam().status))) << result.out;
    auto events = EventLines(result.out);
    ASSERT_FALSE(events.empty()) << result.out;
    EXPECT_EQ(events.back().code, GetParam().last.code) << result.out;
    EXPECT_EQ(events.back().value, GetParam().last.value) << result.out;
    EXPECT_EQ(events.back().text, GetParam().last.text) << result.out;
    const bool installed = GetParam().status == 0;
    EXPECT_EQ(RegistryText(L"InstallPath"), installed ? std::string(kFolder) : "<none>");
    EXPECT_FALSE(std::filesystem::exists(Host(kFolder) / "__Package_Quibex.exe"));
}

// The name generator turns each fault into the test's name, so faults must be unique and use only
// letters, digits and underscores. A killed or exit-3 package installer ends with event 2004,
// value "3" and a text naming how it ended, and the run exits 2.
INSTANTIATE_TEST_SUITE_P(
    Table, UnattendedMisbehaviour,
    ::testing::Values(MisbehaviourCase{"flood", 0, {2003, "0", ""}},
                      MisbehaviourCase{"stdin", 0, {2003, "0", ""}},
                      MisbehaviourCase{"chatter", 0, {2003, "0", ""}},
                      MisbehaviourCase{"killed", 2, {2004, "3", "killed by signal 9"}},
                      MisbehaviourCase{"exit3", 2, {2004, "3", "exit code 3"}}),
    [](const ::testing::TestParamInfo<MisbehaviourCase>& item) { return item.param.fault; });

class UnattendedUninstallerEnd : public Unattended,
                                 public ::testing::WithParamInterface<MisbehaviourCase> {};

// A second run whose uninstaller is killed or exits with 3 ends with event 5005 and status 3, and
// the first installation's product file stays in place.
TEST_P(UnattendedUninstallerEnd, AnUninstallerThatDiesExitsWithThreeAndKeepsTheEarlierOne) {
    ASSERT_EQ(runSetup({std::string("-installdir=") + kFolder}).exitStatus, 0);
    ProcessResult result = runSetup({}, {{"QUIBEX_SAMPLE_UNINSTALL_FAULT", GetParam().fault}});
    EXPECT_EQ(result.exitStatus, GetParam().status) << result.out << result.err;
    auto events = EventLines(result.out);
    ASSERT_FALSE(events.empty()) << result.out;
    EXPECT_EQ(events.back().code, GetParam().last.code) << result.out;
    EXPECT_EQ(events.back().value, GetParam().last.value) << result.out;
    EXPECT_EQ(events.back().text, GetParam().last.text) << result.out;
    EXPECT_TRUE(std::filesystem::exists(Host(kFolder) / "Quibex.exe")) << "nothing was removed";
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnattendedUninstallerEnd,
    ::testing::Values(MisbehaviourCase{"killed", 3, {5005, "3", "killed by signal 9"}},
                      MisbehaviourCase{"exit3", 3, {5005, "3", "exit code 3"}}),
    [](const ::testing::TestParamInfo<MisbehaviourCase>& item) { return item.param.fault; });

TEST_F(Unattended, ARunningProductRefusesTheInstallationWithFour) {
    auto product = sysroot() / "running" / "Quibex.exe";
    std::filesystem::create_directories(product.parent_path());
    std::filesystem::copy_file(BuiltProgram("tools/sample-package/Quibex.exe"), product);
    BackgroundProcess running({product.string()});
    for (int i = 0; i < 200 && !std::filesystem::exists(product.parent_path() / "Quibex.trace");
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ProcessResult result = runSetup({std::string("-installdir=") + kFolder});
    EXPECT_EQ(result.exitStatus, 4) << result.out << result.err;
    EXPECT_TRUE(HasLine(result.out, kProductRunningLine)) << result.out;
    EXPECT_TRUE(EventLines(result.out).empty());
    EXPECT_TRUE(server_->requests().empty()) << "nothing was downloaded";
}

// The same program, running under the uninstaller copy's name Quibex_un_asa.exe, also makes the
// setup refuse with 4 and the same line.
TEST_F(Unattended, ARunningUninstallerCopyRefusesTheInstallationWithFour) {
    auto copy = sysroot() / "running" / "Quibex_un_asa.exe";
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(BuiltProgram("tools/sample-package/Quibex.exe"), copy);
    BackgroundProcess running({copy.string()});
    for (int i = 0; i < 200 && !std::filesystem::exists(copy.parent_path() / "Quibex.trace"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ProcessResult result = runSetup({std::string("-installdir=") + kFolder});
    EXPECT_EQ(result.exitStatus, 4) << result.out << result.err;
    EXPECT_TRUE(HasLine(result.out, kProductRunningLine)) << result.out;
}

struct RefusalCase {
    const char* what;
    std::vector<std::string> options;
    std::map<std::string, std::optional<std::string>> env;
    std::string line;
};

class UnattendedRefusal : public Unattended, public ::testing::WithParamInterface<RefusalCase> {};

// Each refusal exits 4, prints its "refused" line, and happens before any request reaches the
// package server.
TEST_P(UnattendedRefusal, ExitsWithFourAndTheWindowsMessage) {
    ProcessResult result = runSetup(GetParam().options, GetParam().env);
    EXPECT_EQ(result.exitStatus, 4) << GetParam().what << "\n" << result.out << result.err;
    EXPECT_TRUE(HasLine(result.out, GetParam().line)) << GetParam().what << "\n" << result.out;
    EXPECT_TRUE(server_->requests().empty()) << "nothing was downloaded";
}

// Cases: a drive the machine lacks, a UNC share, the drive-relative "C:Quibex", and
// -ischecknet=true while QUIBEX_NETWORK reports offline.
INSTANTIATE_TEST_SUITE_P(
    Table, UnattendedRefusal,
    ::testing::Values(
        RefusalCase{"a folder on a drive the machine lacks",
                    {"-installdir=Q:\\Nowhere"},
                    {},
                    "refused 无效路径"},
        RefusalCase{"a folder on a network share",
                    {"-installdir=\\\\server\\share\\Quibex"},
                    {},
                    "refused 无效路径"},
        RefusalCase{"a drive without its root", {"-installdir=C:Quibex"}, {}, "refused 无效路径"},
        RefusalCase{"no network while the settings ask for it",
                    {std::string("-installdir=") + kFolder, "-ischecknet=true"},
                    {{"QUIBEX_NETWORK", "offline"}},
                    "refused 当前网络环境较差，请在网络通畅时进行安装"}));

constexpr char kNotEnoughSpaceLine[] = "refused 磁盘空间不足，安装至少需要1GB可用空间";
// 1 GiB is 1073741824 bytes and this is one byte less; OneGiBFreeIsEnough uses exactly 1073741824.
constexpr char kJustBelowOneGiB[] = "1073741823";

struct DefaultFolderCase {
    const char* what;
    std::map<std::string, std::optional<std::string>> env;
    std::string folderLine;
};

class UnattendedDefaultFolder : public Unattended,
                                public ::testing::WithParamInterface<DefaultFolderCase> {};

// Without -installdir the window's default folder is taken; a drive with
// less than 1 GiB free then refuses it, so nothing is downloaded.
TEST_P(UnattendedDefaultFolder, IsTheWindowsDefaultAndNeedsOneGiB) {
    // The case's environment is copied so the added QUIBEX_DISK_FREE does not change the shared
    // parameter.
    auto env = GetParam().env;
    env["QUIBEX_DISK_FREE"] = kJustBelowOneGiB;
    ProcessResult result = runSetup({}, env);
    EXPECT_EQ(result.exitStatus, 4) << GetParam().what << "\n" << result.out << result.err;
    EXPECT_TRUE(HasLine(result.out, GetParam().folderLine)) << GetParam().what << "\n"
                                                            << result.out;
    EXPECT_TRUE(HasLine(result.out, kNotEnoughSpaceLine)) << result.out;
    EXPECT_TRUE(server_->requests().empty()) << "nothing was downloaded";
}

// An elevated user with a console user gets a folder under APPDATA. An elevated user with an empty
// QUIBEX_CONSOLE_USER, or a standard user, gets Program Files, with " (x86)" when QUIBEX_WOW64 is
// "1".
INSTANTIATE_TEST_SUITE_P(
    Table, UnattendedDefaultFolder,
    ::testing::Values(DefaultFolderCase{"an administrator at the console, elevated",
                                        {{"QUIBEX_ADMIN", "1"},
                                         {"APPDATA", "C:\\Users\\q\\AppData\\Roaming"}},
                                        "folder C:\\Users\\q\\AppData\\Roaming\\velmorin\\Quibex"},
                      DefaultFolderCase{"elevated, but nobody at the console",
                                        {{"QUIBEX_ADMIN", "1"},
                                         {"QUIBEX_CONSOLE_USER", ""},
                                         {"QUIBEX_WOW64", "1"},
                                         {"APPDATA", "C:\\Users\\q\\AppData\\Roaming"}},
                                        "folder C:\\Program Files (x86)\\Quibex"},
                      DefaultFolderCase{"a standard user on a 64-bit system",
                                        {{"QUIBEX_ADMIN", "0"}, {"QUIBEX_WOW64", "1"}},
                                        "folder C:\\Program Files (x86)\\Quibex"},
                      DefaultFolderCase{"a standard user on a 32-bit system",
                                        {{"QUIBEX_ADMIN", "0"}, {"QUIBEX_WOW64", "0"}},
                                        "folder C:\\Program Files\\Quibex"}));

// Exactly 1073741824 bytes free passes, so the limit is inclusive: status 0 and no refusal line.
TEST_F(Unattended, OneGiBFreeIsEnough) {
    ProcessResult result =
        runSetup({std::string("-installdir=") + kFolder}, {{"QUIBEX_DISK_FREE", "1073741824"}});
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_FALSE(HasLine(result.out, kNotEnoughSpaceLine)) << result.out;
}

// The name carries the sysroot's folder name so concurrent runs cannot collide. After the refusal,
// no folder of that name may exist in the working folder.
TEST_F(Unattended, ARelativeFolderIsRefusedAndNothingIsMade) {
    const std::string name = "quibex-relative-" + sysroot().filename().string();
    ProcessResult result = runSetup({"-installdir=" + name});
    EXPECT_EQ(result.exitStatus, 4) << result.out << result.err;
    EXPECT_TRUE(HasLine(result.out, "refused 无效路径")) << result.out;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / name))
        << "a folder was made in the working folder";
    EXPECT_TRUE(server_->requests().empty());
}

// The helper child holds the installer's named mutex until the release file appears. The setup
// must exit 255 with empty stdout; writing the release file lets the child close the mutex and
// exit 0, and nothing was installed.
TEST_F(Unattended, AnotherInstallerRunningExitsWith255) {
    auto release = sysroot() / "release-the-mutex";
    BackgroundProcess holder({BuiltProgram("tests/app/installer-mutex-child"), release.string()});
    ASSERT_TRUE(holder.waitForOutput("held\n")) << holder.output();
    ProcessResult result = runSetup({std::string("-installdir=") + kFolder});
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_EQ(result.out, "");
    writeFile(release, "go");
    EXPECT_EQ(holder.wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(Host(kFolder) / "Quibex.exe"));
}

}  // namespace
}  // namespace quibex::test
