// The quibex-setup program as a process: single instance, exit codes and
// its diagnostic lines. Runs that want no installation have no display: the
// whole start-up and shutdown run, the wizard is not shown.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FreshMachine.h"
#include "LoopbackHttpServer.h"
#include "ProcessRunner.h"

namespace {

using quibex::test::BackgroundProcess;
using quibex::test::BuiltProgram;
using quibex::test::ProcessResult;
using quibex::test::RunProcess;

// A package endpoint that records the paths asked for and answers 404, or,
// while it holds, keeps every request waiting: an installer downloading
// from it stays in its download, single-instance mutex held, until released.
class PackageEndpoint {
public:
    // Registers one GET handler for every path before starting the server, so no request can
    // arrive without being recorded; each answer is a 404, which makes an installer's download
    // fail.
    PackageEndpoint() {
        http_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // The path is recorded before the wait below, so waitForRequest sees a held
                // request while its handler is still blocked.
                paths_.push_back(req.path);
            }
            // Polls the atomic flag every 10 ms; only release() or the destructor clearing it lets
            // a held handler go on to answer.
            while (holding_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            res.status = 404;
        });
        http_.start();
    }
    // The body runs before any member is destroyed, so a handler still spinning leaves its loop
    // before http_ is stopped and waits for its handlers; without this, destroying a held endpoint
    // would wait forever.
    ~PackageEndpoint() { holding_ = false; }

    std::string url(const std::string& path) const { return http_.url(path); }
    void hold() { holding_ = true; }
    void release() { holding_ = false; }
    std::vector<std::string> paths() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }
    // Polls the recorded paths every 10 ms until one appears or the deadline passes; the check
    // after the loop also counts a request that arrived just at the deadline.
    bool waitForRequest(std::chrono::seconds timeout = std::chrono::seconds(30)) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (paths().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !paths().empty();
    }

private:
    // Atomic because the test thread writes it while the server's handler threads read it.
    std::atomic<bool> holding_{false};
    // Mutable so the const paths() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
    // Last: it stops (and waits for its handlers) before the flag goes away.
    quibex::test::LoopbackHttpServer http_;
};

// A Windows-style folder, passed through unchanged to unattended runs.
constexpr char kInstallDirOption[] = "-installdir=C:\\Apps\\Quibex";
// Without a display the wizard cannot be shown: the installer says so and ends.
constexpr int kNoDisplayStatus = 1;

// No X display and the default backend, whatever the test's own session has.
std::map<std::string, std::optional<std::string>> WithoutDisplay(
    std::map<std::string, std::optional<std::string>> env = {}) {
    // emplace leaves an existing key alone, so a caller's own DISPLAY or QUIBEX_UI_BACKEND entry
    // wins over these removals.
    env.emplace("DISPLAY", std::nullopt);
    env.emplace("QUIBEX_UI_BACKEND", std::nullopt);
    return env;
}

class QuibexSetup : public quibex::test::FreshMachine {
protected:
    // The collector is started and its URL set before any test launches the installer, so every
    // analytics upload goes to loopback; the release file is only a path here and is created by
    // releaseMutex.
    void SetUp() override {
        FreshMachine::SetUp();
        // Analytics uploads go to a collector on this machine that accepts everything.
        collector_.server().Post(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        collector_.start();
        setEnv("QUIBEX_COLLECTOR_URL", collector_.url("/sa?project=pc"));
        releaseFile_ = sysroot() / "release-the-mutex";
    }

    // Runs the built program with no arguments, the caller's variables merged with the display
    // removals, and a 60-second limit.
    ProcessResult runSetup(const std::map<std::string, std::optional<std::string>>& env = {}) {
        return RunProcess({BuiltProgram("app/quibex-setup")}, WithoutDisplay(env),
                          std::chrono::seconds(60));
    }

    // Waits for the child's "held\n" line so the mutex is certainly taken before the test starts a
    // second installer; EXPECT rather than ASSERT returns the holder either way, so it can still
    // be stopped.
    std::unique_ptr<BackgroundProcess> holdMutex() {
        auto holder = std::make_unique<BackgroundProcess>(std::vector<std::string>{
            BuiltProgram("tests/app/installer-mutex-child"), releaseFile_.string()});
        EXPECT_TRUE(holder->waitForOutput("held\n")) << holder->output();
        return holder;
    }

    // The holder waits for this file; once it is written the holder ends with 0, as the tests
    // below expect.
    void releaseMutex() { writeFile(releaseFile_, "go"); }

    // While another installer holds the mutex: 255, and nothing on any output.
    void expectSilentSecondInstaller(const std::string& debugFileName) {
        const std::filesystem::path debugFile = sysroot() / debugFileName;
        // Only this run gets a debug file, so any text in it comes from the second installer.
        const ProcessResult second = runSetup({{"QUIBEX_DEBUG_OUTPUT", debugFile.string()}});
        EXPECT_EQ(second.exitStatus, 255);
        EXPECT_EQ(second.out, "");
        EXPECT_EQ(second.err, "");
        // An absent file and an empty one both count as silent.
        EXPECT_FALSE(std::filesystem::exists(debugFile) && !readFile(debugFile).empty())
            << "the second installer goes silently: " << readFile(debugFile);
    }

    quibex::test::LoopbackHttpServer collector_;
    std::filesystem::path releaseFile_;
};

// One run checks the exit status, both error lines, the shutdown line in the debug file and,
// through a second run, that the mutex was given back.
TEST_F(QuibexSetup, WithoutADisplayItSaysSoPointsToTheUnattendedModeAndEndsInOrder) {
    const std::filesystem::path debugFile = sysroot() / "debug.txt";
    const ProcessResult result = runSetup({{"QUIBEX_DEBUG_OUTPUT", debugFile.string()}});
    EXPECT_EQ(result.exitStatus, kNoDisplayStatus) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("cannot open the X display"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("quibex-setup -unattended=true"), std::string::npos) << result.err;
    const std::string text = readFile(debugFile);
    // The shutdown writes this line, so finding it shows the exit went through the orderly path
    // rather than stopping at the display error.
    EXPECT_NE(text.find(">: installer exits with 1\r\n"), std::string::npos)
        << "the shutdown ran: " << text;
    // Had the first run left the mutex held, this run would end with 255 instead of the no-display
    // status.
    EXPECT_EQ(runSetup().exitStatus, kNoDisplayStatus) << "the mutex was released";
}

TEST_F(QuibexSetup, ASecondInstallerExitsWith255AndShowsNothing) {
    // The helper child, not a real installer, holds the mutex here.
    auto holder = holdMutex();
    expectSilentSecondInstaller("debug.txt");

    // The first is unaffected: it still holds the mutex.
    EXPECT_EQ(runSetup().exitStatus, 255);
    // After the release the holder exits with 0, and only then does a fresh run get past the mutex
    // to the no-display exit.
    releaseMutex();
    EXPECT_EQ(holder->wait(), 0);
    EXPECT_EQ(runSetup().exitStatus, kNoDisplayStatus) << "the mutex was released";
}

// The first installer is a real quibex-setup, held in its download.
TEST_F(QuibexSetup, WhileAnInstallerRunsASecondExitsWith255AndTheFirstGoesOn) {
    PackageEndpoint endpoint;
    // Holding the endpoint keeps the first installer inside its download, with the mutex taken;
    // unattended mode needs no display.
    endpoint.hold();
    BackgroundProcess first({BuiltProgram("app/quibex-setup"), "-unattended=true",
                             "-downloadurl=" + endpoint.url("/software/355"), kInstallDirOption});
    // Fatal: until the first installer has asked for its package, it is not known to hold the
    // mutex, and the check below would prove nothing.
    ASSERT_TRUE(endpoint.waitForRequest())
        << "the first installer never reached its download: " << first.output();

    expectSilentSecondInstaller("second-debug.txt");

    // The first ends as it would have alone: its download fails.
    endpoint.release();
    // Released, the held request gets its 404, the download fails and the first installer reports
    // result 1; the long limit covers the rest of its shutdown.
    EXPECT_TRUE(first.waitForOutput("result 1\n", std::chrono::seconds(120))) << first.output();
    EXPECT_EQ(first.wait(), 1) << first.output();
    // A run after the first has exited reaches the no-display status, so the mutex ended with that
    // process.
    const ProcessResult after = runSetup();
    EXPECT_EQ(after.exitStatus, kNoDisplayStatus)
        << "the mutex was released at exit: " << after.err;
}

TEST_F(QuibexSetup, AKilledInstallerLeavesTheMutexFree) {
    PackageEndpoint endpoint;
    endpoint.hold();
    BackgroundProcess first({BuiltProgram("app/quibex-setup"), "-unattended=true",
                             "-downloadurl=" + endpoint.url("/software/355"), kInstallDirOption});
    ASSERT_TRUE(endpoint.waitForRequest()) << first.output();
    EXPECT_EQ(runSetup().exitStatus, 255);
    // SIGKILL gives the installer no shutdown of its own, so the following run shows the mutex
    // does not outlive the process.
    first.kill(SIGKILL);
    // wait() returns -1 for a process ended by a signal, as opposed to any exit status.
    EXPECT_EQ(first.wait(), -1) << "killed, not exited";
    const ProcessResult result = runSetup();
    EXPECT_EQ(result.exitStatus, kNoDisplayStatus) << result.err;
}

// quibex-setup copied into a folder of its own, beside a settings file.
TEST_F(QuibexSetup, TheSettingsFileBesideTheProgramIsReadBeforeStartUp) {
    // The endpoint is not held: each request is answered with 404 at once and only its path
    // matters.
    PackageEndpoint endpoint;
    const std::filesystem::path folder = sysroot() / "setup";
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "quibex-setup";
    // The copy places the program beside its own settings file; the execute bit is added so the
    // copy can be started.
    std::filesystem::copy_file(BuiltProgram("app/quibex-setup"), program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    // The settings file's address carries the ${ROUTE} placeholder, which the installer replaces
    // according to the simulated Windows version.
    writeFile(folder / "KeltoInstallerConfig.ini",
              "[Install]\r\nDownloadUrl=" + endpoint.url("/file/${ROUTE}/pkg.exe") +
                  "\r\nDownloadType=1\r\n");

    // The file's address, its route resolved for Windows XP.
    ProcessResult result = RunProcess({program.string(), "-unattended=true", kInstallDirOption},
                                      {{"QUIBEX_WINDOWS_VERSION", "5.1.2600"}});
    // Exit 1 because the 404 fails the download.
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    ASSERT_FALSE(endpoint.paths().empty()) << result.out;
    // Windows 5.1.2600 resolves ${ROUTE} to download_silent_xp, and the first request shows the
    // file's address was used.
    EXPECT_EQ(endpoint.paths().front(), "/file/download_silent_xp/pkg.exe");

    // The command line overrides the file; 64-bit Windows 10 takes the plain route.
    const size_t before = endpoint.paths().size();
    // The -downloadurl option replaces the file's address; requests from this run start at index
    // before.
    result = RunProcess({program.string(), "-unattended=true", kInstallDirOption,
                         "-downloadurl=" + endpoint.url("/option/${ROUTE}")},
                        {{"QUIBEX_WINDOWS_VERSION", "10.0.19045"}, {"QUIBEX_WOW64", "1"}});
    EXPECT_EQ(result.exitStatus, 1) << result.out << result.err;
    ASSERT_GT(endpoint.paths().size(), before) << result.out;
    // With 10.0.19045 and WOW64 set, ${ROUTE} becomes the plain download_silent.
    EXPECT_EQ(endpoint.paths()[before], "/option/download_silent");
}

TEST_F(QuibexSetup, AKilledHolderLeavesTheMutexFree) {
    // Here the helper child holds the mutex and is killed, checking the same release as with a
    // killed installer.
    auto holder = holdMutex();
    EXPECT_EQ(runSetup().exitStatus, 255);
    holder->kill(SIGKILL);
    // Its status does not matter; waiting only makes sure the process is gone before the next run.
    holder->wait();
    const ProcessResult result = runSetup();
    EXPECT_EQ(result.exitStatus, kNoDisplayStatus) << result.err;
}

// Two runs in a row each end with the no-display status, so a finished run leaves nothing that
// turns the next one away with 255.
TEST_F(QuibexSetup, OneInstallerAfterAnotherEachRuns) {
    EXPECT_EQ(runSetup().exitStatus, kNoDisplayStatus);
    EXPECT_EQ(runSetup().exitStatus, kNoDisplayStatus);
}

// With QUIBEX_DEBUG_OUTPUT naming a file, the diagnostic lines go there and not to standard error,
// start-up line first and the exit line after it.
TEST_F(QuibexSetup, StartUpWritesItsDiagnosticLinesToTheDebugOutput) {
    const std::filesystem::path debugFile = sysroot() / "debug.txt";
    const ProcessResult result = runSetup({{"QUIBEX_DEBUG_OUTPUT", debugFile.string()}});
    ASSERT_EQ(result.exitStatus, kNoDisplayStatus) << result.err;
    EXPECT_EQ(result.err.find("(wWinMain)<"), std::string::npos) << result.err;
    const std::string text = readFile(debugFile);
    EXPECT_NE(text.find("(wWinMain)<"), std::string::npos) << text;
    EXPECT_NE(text.find(">: installer Quibex 1.7.9 started\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(">: installer exits with 1\r\n"), std::string::npos) << text;
    EXPECT_LT(text.find("started"), text.find("exits with")) << text;
}

TEST_F(QuibexSetup, ADashSendsTheDebugOutputToStandardError) {
    // A single dash as the debug output sends the same lines to standard error, while standard
    // output stays empty.
    const ProcessResult result = runSetup({{"QUIBEX_DEBUG_OUTPUT", "-"}});
    ASSERT_EQ(result.exitStatus, kNoDisplayStatus);
    EXPECT_NE(result.err.find(">: installer Quibex 1.7.9 started\r\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
}

TEST_F(QuibexSetup, WithoutADebuggerNothingIsWrittenAnywhere) {
    // Removing the variable means no debug output; the loop below walks every regular file under
    // the machine's root and finds neither marker line.
    const ProcessResult result = runSetup({{"QUIBEX_DEBUG_OUTPUT", std::nullopt}});
    ASSERT_EQ(result.exitStatus, kNoDisplayStatus);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.find("(wWinMain)<"), std::string::npos) << result.err;
    // No file of the machine holds a diagnostic line.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sysroot())) {
        if (entry.is_regular_file()) {
            const std::string text = readFile(entry.path());
            EXPECT_EQ(text.find("(wWinMain)<"), std::string::npos)
                << "diagnostic lines stored in " << entry.path();
            EXPECT_EQ(text.find("installer exits with"), std::string::npos)
                << "diagnostic lines stored in " << entry.path();
        }
    }
}

// The tracker keeps its files in a folder "KTLocal" once it has started.
bool TrackerStarted(const std::filesystem::path& sysroot) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sysroot)) {
        if (entry.is_directory() && entry.path().filename() == "KTLocal") {
            return true;
        }
    }
    return false;
}

// No settings file here, so analytics is on by default; the tracker starts before
// -isenableappanalytics=false on the command line is applied, so its folder still appears.
TEST_F(QuibexSetup, AnalyticsStartsBeforeTheCommandLineApplies) {
    const ProcessResult result = RunProcess(
        {BuiltProgram("app/quibex-setup"), "-isenableappanalytics=false"}, WithoutDisplay());
    ASSERT_EQ(result.exitStatus, kNoDisplayStatus) << result.err;
    EXPECT_TRUE(TrackerStarted(sysroot()))
        << "the settings file left analytics on when the tracker started";
}

// The settings file, read before start-up, switches analytics off, and the later
// -isenableappanalytics=true on the command line cannot start the tracker.
TEST_F(QuibexSetup, AnalyticsSwitchedOffInTheSettingsFileNeverStarts) {
    const std::filesystem::path folder = sysroot() / "setup";
    std::filesystem::create_directories(folder);
    const std::filesystem::path program = folder / "quibex-setup";
    std::filesystem::copy_file(BuiltProgram("app/quibex-setup"), program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    writeFile(folder / "KeltoInstallerConfig.ini", "[Install]\r\nIsEnableAppAnalytics=false\r\n");
    const ProcessResult result =
        RunProcess({program.string(), "-isenableappanalytics=true"}, WithoutDisplay());
    ASSERT_EQ(result.exitStatus, kNoDisplayStatus) << result.err;
    EXPECT_FALSE(TrackerStarted(sysroot())) << "the command line comes too late to start it";
}

TEST_F(QuibexSetup, UnreadableOptionsDoNotStopTheInstaller) {
    // Each argument is malformed in a different way: a number that is text, an option with no
    // value, an unbalanced quote, an out-of-range number, an empty name.
    const ProcessResult result =
        RunProcess({BuiltProgram("app/quibex-setup"), "-downloadscale=abc", "-downloadtype",
                    "\"-instcmd=a", "-language=99999999999", "-=", "-isenableappanalytics=false"},
                   WithoutDisplay());
    // Despite them all, start-up reaches the point where the missing display ends the run with 1.
    EXPECT_EQ(result.exitStatus, kNoDisplayStatus) << result.err;
}

}  // namespace
