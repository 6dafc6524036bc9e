// quibex-setup operated by a screen reader alone: an Xvfb of the test's own,
// a session bus with the accessibility bus launcher (dbus-run-session), and
// a pyatspi client that reads the windows and acts through AT-SPI only; the
// package server and the collector on loopback.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "Collector.h"
#include "FreshMachine.h"
#include "ProcessRunner.h"
#include "XvfbServer.h"
#include "package_server/Fault.h"
#include "package_server/PackageServer.h"

namespace quibex::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The client's exit status for "no accessibility bus"; EXPECT_CLIENT_PASSES turns it into a skip
// instead of a failure.
constexpr int kClientSkipped = 77;
// Gives the client and the installer a fresh session bus of their own.
constexpr char kSessionRunner[] = "/usr/bin/dbus-run-session";

class ScreenReaderE2e : public FreshMachine {
protected:
    // The Xvfb and the collector must both be up, and Start must return a positive value; the
    // sample package is copied into the server root and served as product 355.
    void SetUp() override {
        FreshMachine::SetUp();
        ASSERT_TRUE(xvfb_.ready()) << "no Xvfb";
        ASSERT_GT(collector_.Start(), 0);
        const fs::path root = sysroot() / "server";
        fs::create_directories(root);
        fs::copy_file(BuiltProgram("tools/sample-package/QuibexSetup.exe"),
                      root / "QuibexSetup.exe");
        server_ = std::make_unique<tools::PackageServer>(root);
        server_->addProduct("355", "QuibexSetup.exe");
        server_->start();
        inspect_ = sysroot() / "inspect.json";
        shellLog_ = sysroot() / "shell-open.log";
    }
    // The installed product is stopped first, so it is not left running when the servers and the
    // machine go away.
    void TearDown() override {
        StopProduct();
        server_->stop();
        collector_.Stop();
        FreshMachine::TearDown();
    }

    // Parses a fault rule and adds it to the package server; the ASSERT ends only this helper, not
    // the calling test.
    void Fault(const std::string& rule) {
        std::string error;
        auto parsed = tools::ParseFaultRule(rule, &error);
        ASSERT_TRUE(parsed) << error;
        server_->addFault(*parsed);
    }
    // The client's verdict; skips the test when no accessibility bus starts.
    ProcessResult Run(const std::string& scenario, const std::string& installerOption = "") {
        // The session runner starts the Python client with the scenario, the inspection file, and
        // the installer with its download URL; the client then launches and drives the installer.
        std::vector<std::string> args{kSessionRunner,
                                      "--",
                                      "/usr/bin/python3",
                                      kClientScript,
                                      scenario,
                                      inspect_.string(),
                                      BuiltProgram("app/quibex-setup"),
                                      "-downloadurl=" + server_->productUrl("355")};
        if (!installerOption.empty()) {
            args.push_back(installerOption);
        }
        // 10737418240 bytes is 10 GiB of simulated free disk; the three removed variables make
        // sure no outer accessibility bus address or bridge setting reaches the session.
        ProcessResult result = RunProcess(args,
                                          {{"DISPLAY", xvfb_.display()},
                                           {"QUIBEX_UI_BACKEND", "x11"},
                                           {"QUIBEX_UI_INSPECT", inspect_.string()},
                                           {"QUIBEX_ADMIN", "0"},
                                           {"QUIBEX_DISK_FREE", "10737418240"},
                                           {"QUIBEX_COLLECTOR_URL", collector_.UploadUrl()},
                                           {"QUIBEX_SHELL_OPEN_LOG", shellLog_.string()},
                                           {"AT_SPI_BUS_ADDRESS", std::nullopt},
                                           {"QUIBEX_A11Y", std::nullopt},
                                           {"NO_AT_BRIDGE", std::nullopt}},
                                          200s);
        // Returned as is; EXPECT_CLIENT_PASSES reads the exit status and the PASS line.
        return result;
    }
    // Only a folder holding Quibex.trace has a running product; for each one a Quibex.quit file is
    // written and the trace is polled up to 100 times 50 ms, that is 5 seconds, for "stopped".
    void StopProduct() {
        for (const fs::path& folder : {ProductFolder(), CustomFolder()}) {
            const fs::path trace = folder / "Quibex.trace";
            if (!fs::exists(trace)) {
                continue;
            }
            writeFile(folder / "Quibex.quit", "");
            for (int i = 0; i < 100 && readFile(trace).find("stopped") == std::string::npos; ++i) {
                std::this_thread::sleep_for(50ms);
            }
        }
    }
    fs::path ProductFolder() const {
        // The default install folder, as seen from the simulated C drive.
        return sysroot() / "drive_c" / "Program Files (x86)" / "Quibex";
    }
    // The folder typed in the custom scenario.
    fs::path CustomFolder() const { return sysroot() / "drive_c" / "Heard" / "Quibex"; }

    // The client script's path comes from the build as a macro.
    static constexpr const char* kClientScript = QUIBEX_SCREEN_READER_CLIENT;
    XvfbServer xvfb_;
    collector::Collector collector_;
    std::unique_ptr<tools::PackageServer> server_;
    fs::path inspect_;
    fs::path shellLog_;
};

// Skips when the client exits with 77, otherwise requires exit 0 and a PASS line; do-while(false)
// makes the macro one statement, and GTEST_SKIP returns from the test body.
#define EXPECT_CLIENT_PASSES(result)                                             \
    do {                                                                         \
        if ((result).exitStatus == kClientSkipped) {                             \
            GTEST_SKIP() << (result).out;                                        \
        }                                                                        \
        EXPECT_EQ((result).exitStatus, 0) << (result).out << (result).err;       \
        EXPECT_NE((result).out.find("PASS"), std::string::npos) << (result).out; \
    } while (false)

TEST_F(ScreenReaderE2e, TheFirstPageAndTheExitPromptReadAsTheInspectionFileShowsThem) {
    const ProcessResult result = Run("tree");
    EXPECT_CLIENT_PASSES(result);
}

TEST_F(ScreenReaderE2e, AnEnglishWizardIsHeardInEnglish) {
    const ProcessResult result = Run("english", "-language=en-US");
    EXPECT_CLIENT_PASSES(result);
}

TEST_F(ScreenReaderE2e, AQuickInstallationCompletesThroughActionsAlone) {
    // The download pauses a moment, so the progress page is there to follow.
    Fault("stall_after=65536&stall_seconds=1&method=GET");
    const ProcessResult result = Run("quick");
    EXPECT_CLIENT_PASSES(result);
    EXPECT_TRUE(fs::exists(ProductFolder() / "Quibex.exe"));
    const std::string opened = readFile(shellLog_);
    // The shell-open log records what the installer opened at the end; the product's path there
    // shows it was started.
    EXPECT_NE(opened.find(R"(C:\Program Files (x86)\Quibex\Quibex.exe)"), std::string::npos)
        << "the product started: " << opened;
}

TEST_F(ScreenReaderE2e, ACustomInstallationGoesWhereTheEntrySaysWithTheChosenShortcuts) {
    Fault("stall_after=65536&stall_seconds=1&method=GET");
    // The scenario carries the folder after "=", for the client to type into the folder entry.
    const ProcessResult result = Run(R"(custom=C:\Heard\Quibex)");
    EXPECT_CLIENT_PASSES(result);
    EXPECT_TRUE(fs::exists(CustomFolder() / "Quibex.exe")) << "installed into the typed folder";
    EXPECT_FALSE(fs::exists(ProductFolder() / "Quibex.exe")) << "and not into the default one";
    // install.ini in the chosen folder records both shortcut choices: the box the client toggled
    // and the one it left alone.
    const std::string ini = readFile(CustomFolder() / "install.ini");
    EXPECT_NE(ini.find("DesktopShortcut=false"), std::string::npos) << "the toggled box: " << ini;
    EXPECT_NE(ini.find("QuickStartShortcut=true"), std::string::npos)
        << "the untouched box: " << ini;
    const std::string opened = readFile(shellLog_);
    EXPECT_NE(opened.find(R"(C:\Heard\Quibex\Quibex.exe)"), std::string::npos)
        << "the product started from there: " << opened;
}

TEST_F(ScreenReaderE2e, TabAndShiftTabMoveTheFocusWithFocusEvents) {
    const ProcessResult result = Run("tab");
    EXPECT_CLIENT_PASSES(result);
}

}  // namespace
}  // namespace quibex::test
