// quibex-setup with its wizard on a real X server: an Xvfb of the test's
// own, the package server and the collector on loopback, controls found by
// name in the inspection file and clicked with xdotool.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "Collector.h"
#include "FreshMachine.h"
#include "InspectedControls.h"
#include "Json.h"
#include "ProcessRunner.h"
#include "XvfbServer.h"
#include "package_server/Fault.h"
#include "package_server/PackageServer.h"

namespace quibex::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class WizardE2e : public FreshMachine {
protected:
    void SetUp() override {
        FreshMachine::SetUp();
        ASSERT_TRUE(xvfb_.ready()) << "no Xvfb";
        // xdotool, started by the click helper, reaches this display.
        setEnv("DISPLAY", xvfb_.display());
        ASSERT_GT(collector_.Start(), 0);
        const fs::path root = sysroot() / "server";
        fs::create_directories(root);
        fs::copy_file(BuiltProgram("tools/sample-package/QuibexSetup.exe"),
                      root / "QuibexSetup.exe");
        server_ = std::make_unique<tools::PackageServer>(root);
        server_->addProduct("355", "QuibexSetup.exe");
        server_->start();
        inspect_ = sysroot() / "inspect.json";
    }
    void TearDown() override {
        if (setup_) {
            setup_->kill(SIGKILL);
            setup_->wait();
        }
        StopProduct();
        server_->stop();
        collector_.Stop();
        FreshMachine::TearDown();
    }

    void Fault(const std::string& rule) {
        std::string error;
        auto parsed = tools::ParseFaultRule(rule, &error);
        ASSERT_TRUE(parsed) << error;
        server_->addFault(*parsed);
    }
    void Start(const std::map<std::string, std::optional<std::string>>& more = {}) {
        std::map<std::string, std::optional<std::string>> env{
            {"DISPLAY", xvfb_.display()},
            {"QUIBEX_UI_BACKEND", "x11"},
            {"QUIBEX_UI_INSPECT", inspect_.string()},
            {"QUIBEX_ADMIN", "0"},
            {"QUIBEX_DISK_FREE", "10737418240"},
            {"QUIBEX_COLLECTOR_URL", collector_.UploadUrl()}};
        env.insert(more.begin(), more.end());
        setup_ = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{BuiltProgram("app/quibex-setup"),
                                     "-downloadurl=" + server_->productUrl("355")},
            env);
    }
    // "click:<name>", "view:<name>", "task:<name>" of the records the
    // collector received, in the order it received them.
    std::vector<std::string> Reports() const {
        std::vector<std::string> reports;
        for (const auto& stored : collector_.Records()) {
            const Json::Value record = ParseLenientJson(stored.text);
            const Json::Value& p = record["properties"];
            const std::string event = record["event"].asString();
            if (event == "KtEventClick") {
                reports.push_back("click:" + p["kt_name"].asString());
            } else if (event == "KtEventView") {
                reports.push_back("view:" + p["kt_name"].asString());
            } else if (event == "KtEventTask") {
                reports.push_back("task:" + p["kt_task_name"].asString());
            } else {
                reports.push_back(event);
            }
        }
        return reports;
    }
    // The installer's windows are on the screen (mapped), not only described.
    bool Mapped(const std::string& title) {
        return xvfb_
                   .Xdo({"search", "--sync", "--onlyvisible", "--pid",
                         std::to_string(setup_->pid()), "--name", title})
                   .exitStatus == 0;
    }
    bool Shows(const std::string& name, std::chrono::milliseconds limit = 30s) {
        return tools::WaitForControl(inspect_, name, limit);
    }
    bool ShowsWindow(const std::string& windowClass, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (tools::FindVisibleWindow(inspect_, windowClass)) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
    }
    void ClickOn(const std::string& name) {
        ASSERT_TRUE(tools::ClickControl(inspect_, name, 30s)) << "cannot click " << name;
    }
    // On a busy machine a click can land before the window takes input; it
    // is repeated (at most three times) until what it shows is there.
    bool ClickUntil(const std::string& name, const std::function<bool()>& shown) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!tools::ClickControl(inspect_, name, 30s)) {
                return false;
            }
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (std::chrono::steady_clock::now() < deadline) {
                if (shown()) {
                    return true;
                }
                std::this_thread::sleep_for(50ms);
            }
        }
        return false;
    }
    // The product the installer started closes the way its user would close it.
    void StopProduct() {
        const fs::path trace = ProductFolder() / "Quibex.trace";
        if (!fs::exists(trace)) {
            return;
        }
        writeFile(ProductFolder() / "Quibex.quit", "");
        for (int i = 0; i < 100 && readFile(trace).find("stopped") == std::string::npos; ++i) {
            std::this_thread::sleep_for(50ms);
        }
    }
    fs::path ProductFolder() const {
        return sysroot() / "drive_c" / "Program Files (x86)" / "Quibex";
    }

    XvfbServer xvfb_;
    collector::Collector collector_;
    std::unique_ptr<tools::PackageServer> server_;
    std::unique_ptr<BackgroundProcess> setup_;
    fs::path inspect_;
};

TEST_F(WizardE2e, TheQuickPathGoesThroughTheFourPagesToTheProductStart) {
    // The download pauses a moment, so the progress page is seen.
    Fault("stall_after=65536&stall_seconds=1&method=GET");
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped("^Quibex$"));
    ASSERT_TRUE(ClickUntil("customeBtn", [&] { return Shows("installDirEdit", 0ms); })) << "page 1";
    ASSERT_TRUE(ClickUntil("backBtn", [&] { return Shows("defaultInstallBtn", 0ms); }))
        << "page 0 again";
    ASSERT_TRUE(ClickUntil("defaultInstallBtn", [&] { return Shows("installPrg", 0ms); }))
        << "page 2";
    ASSERT_TRUE(Shows("openProduceBtn", 60s)) << "page 3";
    const fs::path trace = ProductFolder() / "Quibex.trace";
    for (int i = 0; i < 200 && !fs::exists(trace); ++i) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(fs::exists(trace)) << "the product started when installed";
    ClickOn("openProduceBtn");
    EXPECT_EQ(setup_->wait(20s), 0);
    setup_.reset();
    EXPECT_TRUE(collector_.WaitForRecords(7, 10s)) << "the reports were sent at exit";
}

TEST_F(WizardE2e, TheCloseButtonAsksFirstAndOnlyYesCloses) {
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped("^Quibex$"));
    ASSERT_TRUE(ClickUntil("closebtn", [&] { return ShowsWindow("ExitTipWnd", 0ms); }));
    ASSERT_TRUE(Mapped("^消息框$"));
    ClickOn("cancelBtn");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(setup_->wait(0ms), -1) << "否 keeps the installer";
    ASSERT_TRUE(Shows("defaultInstallBtn"));
    for (int i = 0; i < 100 && ShowsWindow("ExitTipWnd", 0ms); ++i) {
        std::this_thread::sleep_for(50ms);  // the first prompt is gone
    }
    ASSERT_TRUE(ClickUntil("closebtn", [&] { return ShowsWindow("ExitTipWnd", 0ms); }));
    ASSERT_TRUE(Mapped("^消息框$"));
    ClickOn("okBtn");
    EXPECT_EQ(setup_->wait(20s), 0) << "是 closes";
    setup_.reset();
}

TEST_F(WizardE2e, TheProgressPageCannotBeClosed) {
    Fault("stall_after=65536&stall_seconds=4&method=GET");
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped("^Quibex$"));
    ASSERT_TRUE(ClickUntil("defaultInstallBtn", [&] { return Shows("installPrg", 0ms); }));
    EXPECT_EQ(xvfb_.Xdo({"key", "alt+F4"}).exitStatus, 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(setup_->wait(0ms), -1) << "Alt+F4 does nothing while installing";
    EXPECT_TRUE(Shows("installPrg", 0ms));
    EXPECT_FALSE(tools::FindVisibleControl(inspect_, "closebtn")) << "no close button";
    ASSERT_TRUE(Shows("openProduceBtn", 60s)) << "the installation goes on";
    ClickOn("closebtn");
    EXPECT_EQ(setup_->wait(20s), 0) << "the finished page closes without asking";
    setup_.reset();
}

}  // namespace
// The reports of a quick installation reach the collector whole and in the
// order they were made, though analytics starts beside the window: each
// carries the screen the window is on.
TEST_F(WizardE2e, TheQuickPathReportsReachTheCollectorInTheOrderTheyWereMade) {
    // The download pauses a moment, so the progress page is seen.
    Fault("stall_after=65536&stall_seconds=1&method=GET");
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped("^Quibex$"));
    ASSERT_TRUE(ClickUntil("defaultInstallBtn", [&] { return Shows("installPrg", 0ms); }));
    ASSERT_TRUE(Shows("openProduceBtn", 60s)) << "the installation ended";
    ClickOn("openProduceBtn");
    EXPECT_EQ(setup_->wait(20s), 0);
    setup_.reset();
    const std::vector<std::string> expected = {
        "click:立即安装",    "view:安装中",   "task:下载器启动", "task:开始下载大包",
        "task:大包下载完毕", "task:安装成功", "click:立即体验"};
    ASSERT_TRUE(collector_.WaitForRecords(expected.size(), 10s));
    EXPECT_EQ(Reports(), expected);
    for (const auto& stored : collector_.Records()) {
        const Json::Value p = ParseLenientJson(stored.text)["properties"];
        EXPECT_EQ(p["$screen_width"].asInt(), 1280) << stored.text;
        EXPECT_EQ(p["$screen_height"].asInt(), 800) << stored.text;
    }
}

struct TracedPhase {
    double sinceExecMs = 0;
    double monotonic = 0;
};

std::map<std::string, TracedPhase> ReadTrace(const fs::path& file,
                                             std::vector<std::string>& order) {
    std::map<std::string, TracedPhase> phases;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        TracedPhase phase;
        if (std::getline(fields, name, '\t') && fields >> phase.sinceExecMs >> phase.monotonic) {
            phases[name] = phase;
            order.push_back(name);
        }
    }
    return phases;
}

// QUIBEX_TRACE_STARTUP names every phase of the start once, with times that
// follow the order in which the main thread passes them; the fonts are
// ready before the markup that needs them is built.
TEST_F(WizardE2e, TheStartUpTraceNamesEachPhaseOnceInTheOrderOfTheStart) {
    const fs::path trace = sysroot() / "startup.trace";
    Start({{"QUIBEX_TRACE_STARTUP", trace.string()}});
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped("^Quibex$"));
    const std::vector<std::string> all = {"libraries",      "settings",        "mutex",
                                          "X connection",   "analytics start", "skin open",
                                          "fonts ready",    "markup built",    "mapped",
                                          "window created", "first paint",     "analytics ready"};
    std::vector<std::string> order;
    std::map<std::string, TracedPhase> phases;
    for (int i = 0; i < 200 && phases.size() < all.size(); ++i) {
        order.clear();
        phases = ReadTrace(trace, order);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(order.size(), all.size()) << "each phase once";
    for (const std::string& name : all) {
        EXPECT_EQ(phases.count(name), 1u) << name << " is traced";
    }
    const std::vector<std::string> mainThread = {"libraries",    "settings",        "mutex",
                                                 "X connection", "analytics start", "skin open",
                                                 "markup built", "first paint"};
    for (size_t i = 1; i < mainThread.size(); ++i) {
        EXPECT_LE(phases[mainThread[i - 1]].monotonic, phases[mainThread[i]].monotonic)
            << mainThread[i - 1] << " before " << mainThread[i];
    }
    EXPECT_LE(phases["fonts ready"].monotonic, phases["markup built"].monotonic);
    EXPECT_LE(phases["mapped"].monotonic, phases["first paint"].monotonic);
    EXPECT_LE(phases["analytics start"].monotonic, phases["analytics ready"].monotonic);
    EXPECT_GE(phases["libraries"].sinceExecMs, 0.0);
    EXPECT_LE(phases["libraries"].sinceExecMs, phases["first paint"].sinceExecMs);
}

}  // namespace quibex::test
