// The quibex-setup program as a process: single instance, exit codes and
// its diagnostic lines.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "FreshMachine.h"
#include "LoopbackHttpServer.h"
#include "ProcessRunner.h"

namespace {

using quibex::test::BackgroundProcess;
using quibex::test::BuiltProgram;
using quibex::test::ProcessResult;
using quibex::test::RunProcess;

class QuibexSetup : public quibex::test::FreshMachine {
protected:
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

    ProcessResult runSetup(const std::map<std::string, std::optional<std::string>>& env = {}) {
        return RunProcess({BuiltProgram("app/quibex-setup")}, env, std::chrono::seconds(60));
    }

    std::unique_ptr<BackgroundProcess> holdMutex() {
        auto holder = std::make_unique<BackgroundProcess>(std::vector<std::string>{
            BuiltProgram("tests/app/mutex-holder"), releaseFile_.string()});
        EXPECT_TRUE(holder->waitForOutput("held\n")) << holder->output();
        return holder;
    }

    void releaseMutex() { writeFile(releaseFile_, "go"); }

    quibex::test::LoopbackHttpServer collector_;
    std::filesystem::path releaseFile_;
};

TEST_F(QuibexSetup, AloneItRunsAndExitsWithZero) {
    const ProcessResult result = runSetup();
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

TEST_F(QuibexSetup, ASecondInstallerExitsWith255AndShowsNothing) {
    const std::filesystem::path debugFile = sysroot() / "debug.txt";
    auto holder = holdMutex();
    const ProcessResult second = runSetup({{"QUIBEX_DEBUG_OUTPUT", debugFile.string()}});
    EXPECT_EQ(second.exitStatus, 255);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "");
    EXPECT_FALSE(std::filesystem::exists(debugFile) && !readFile(debugFile).empty())
        << "the second installer goes silently: " << readFile(debugFile);

    // The first is unaffected: it still holds the mutex.
    EXPECT_EQ(runSetup().exitStatus, 255);
    releaseMutex();
    EXPECT_EQ(holder->wait(), 0);
    EXPECT_EQ(runSetup().exitStatus, 0) << "the mutex was released";
}

TEST_F(QuibexSetup, AKilledHolderLeavesTheMutexFree) {
    auto holder = holdMutex();
    EXPECT_EQ(runSetup().exitStatus, 255);
    holder->kill(SIGKILL);
    holder->wait();
    const ProcessResult result = runSetup();
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

TEST_F(QuibexSetup, OneInstallerAfterAnotherEachRuns) {
    EXPECT_EQ(runSetup().exitStatus, 0);
    EXPECT_EQ(runSetup().exitStatus, 0);
}

TEST_F(QuibexSetup, StartUpWritesItsDiagnosticLinesToTheDebugOutput) {
    const std::filesystem::path debugFile = sysroot() / "debug.txt";
    const ProcessResult result = runSetup({{"QUIBEX_DEBUG_OUTPUT", debugFile.string()}});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string text = readFile(debugFile);
    EXPECT_NE(text.find("(wWinMain)<"), std::string::npos) << text;
    EXPECT_NE(text.find(">: installer Quibex 1.7.9 started\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(">: installer exits with 0\r\n"), std::string::npos) << text;
    EXPECT_LT(text.find("started"), text.find("exits with")) << text;
}

TEST_F(QuibexSetup, ADashSendsTheDebugOutputToStandardError) {
    const ProcessResult result = runSetup({{"QUIBEX_DEBUG_OUTPUT", "-"}});
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.err.find(">: installer Quibex 1.7.9 started\r\n"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
}

TEST_F(QuibexSetup, WithoutADebuggerNothingIsWrittenAnywhere) {
    const ProcessResult result = runSetup({{"QUIBEX_DEBUG_OUTPUT", std::nullopt}});
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sysroot())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(readFile(entry.path()).find("wWinMain"), std::string::npos)
                << "diagnostic lines stored in " << entry.path();
        }
    }
}

TEST_F(QuibexSetup, UnreadableOptionsDoNotStopTheInstaller) {
    const ProcessResult result =
        RunProcess({BuiltProgram("app/quibex-setup"), "-downloadscale=abc", "-downloadtype",
                    "\"-instcmd=a", "-language=99999999999", "-=", "-isenableappanalytics=false"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
}

}  // namespace
