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
#include "platform/ui/Surface.h"

namespace quibex::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Title pattern of the wizard window. It has no end anchor, so it still matches while the title
// carries more after it, as the English test shows with the progress percentage.
constexpr char kWizardTitle[] = "^Quibex 安装程序";
// Title pattern of the confirmation prompt, anchored at both ends so that only that exact title
// matches.
constexpr char kPromptTitle[] = "^消息框$";

// Fixture over FreshMachine: each test gets its own Xvfb, a collector and a package server that
// serves one product, and it drives one quibex-setup process at a time through setup_. Some
// helpers poll the inspection file the installer writes (Shows, FocusIs, ShowsWindow, ClickOn).
// Others ask the X server (Mapped, Unmapped, Keys). Start must come before any of them, since it
// passes the inspection path and launches the process they look at.
class WizardE2e : public FreshMachine {
protected:
    // Order matters here: the base machine comes first, then DISPLAY so that xdotool reaches this
    // Xvfb, then the collector, then the server root with the sample package under product id 355,
    // which Start passes as -downloadurl. A failing ASSERT returns from SetUp and the test body is
    // skipped.
    void SetUp() override {
        FreshMachine::SetUp();
        ASSERT_TRUE(xvfb_.ready()) << "no Xvfb";
        // xdotool, started by the click helper, reaches this display.
        setEnv("DISPLAY", xvfb_.display());
        // A result that is not above zero fails the test before any server is built.
        ASSERT_GT(collector_.Start(), 0);
        const fs::path root = sysroot() / "server";
        fs::create_directories(root);
        fs::copy_file(BuiltProgram("tools/sample-package/QuibexSetup.exe"),
                      root / "QuibexSetup.exe");
        server_ = std::make_unique<tools::PackageServer>(root);
        server_->addProduct("355", "QuibexSetup.exe");
        server_->start();
        // This only sets the path; the installer gets it through QUIBEX_UI_INSPECT when Start
        // runs.
        inspect_ = sysroot() / "inspect.json";
    }
    // Kills an installer that is still held before the product, the server and the collector stop.
    // Tests that already waited for a clean exit reset setup_, so no SIGKILL is sent to them.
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

    // Parses a rule in the query form the tests use (key=value pairs joined by &) and adds it to
    // the server. A rule that does not parse fails the test with the parser's error. The tests add
    // faults before Start, so the first download already meets them.
    void Fault(const std::string& rule) {
        std::string error;
        auto parsed = tools::ParseFaultRule(rule, &error);
        ASSERT_TRUE(parsed) << error;
        server_->addFault(*parsed);
    }
    // Launches quibex-setup in the background against product 355 with a fixed environment: the
    // X11 backend on this display, the inspection file, QUIBEX_ADMIN=0, 10737418240 bytes (10 ×
    // 1024³) of free disk and the collector's upload URL. Entries of extra are laid over these; a
    // std::nullopt value reaches BackgroundProcess as it is, and the accessibility test uses it
    // for the variables its cases describe as absent.
    void Start(const std::map<std::string, std::optional<std::string>>& extra = {}) {
        std::map<std::string, std::optional<std::string>> env{
            {"DISPLAY", xvfb_.display()},
            {"QUIBEX_UI_BACKEND", "x11"},
            {"QUIBEX_UI_INSPECT", inspect_.string()},
            {"QUIBEX_ADMIN", "0"},
            {"QUIBEX_DISK_FREE", "10737418240"},
            {"QUIBEX_COLLECTOR_URL", collector_.UploadUrl()}};
        // operator[] overwrites, so an entry of extra wins over a default of the same name.
        for (const auto& [name, value] : extra) {
            env[name] = value;
        }
        std::vector<std::string> args{BuiltProgram("app/quibex-setup"),
                                      "-downloadurl=" + server_->productUrl("355")};
        // options_ follows -downloadurl; the leave test sets it before Start, for example to
        // -downloadtype=3.
        args.insert(args.end(), options_.begin(), options_.end());
        // Assigning drops the previous process object, so a test that starts twice waits for the
        // first run and resets setup_ before calling Start again.
        setup_ = std::make_unique<BackgroundProcess>(args, env);
    }
    // Keys go to the window with the X input focus: the named window of the
    // installer is given it first.
    void Keys(const std::string& title, const std::vector<std::string>& keys) {
        // Waits for a window of this pid whose title matches the pattern; an empty id means none
        // appeared.
        const std::string window = xvfb_.WaitForWindowNamed(setup_->pid(), title);
        ASSERT_FALSE(window.empty()) << "no window " << title;
        ASSERT_TRUE(xvfb_.FocusWindow(window)) << "the window " << title << " never got the focus";
        // With --delay 50 there are 50 ms between keys, so in a sequence such as Tab then Return
        // each key is handled before the next arrives.
        std::vector<std::string> args{"key", "--delay", "50"};
        args.insert(args.end(), keys.begin(), keys.end());
        ASSERT_EQ(xvfb_.Xdo(args).exitStatus, 0) << "keys to " << title;
    }
    // Polls the focused control named in the inspection file every 50 ms until it equals name or
    // the limit passes.
    bool FocusIs(const std::string& name, std::chrono::milliseconds limit = 10s) {
        return Eventually([&] { return tools::FocusedControl(inspect_) == name; }, limit);
    }
    // Checks condition at least once even with a zero limit, so Eventually(c, 0ms) is a single
    // look. Otherwise it retries every 50 ms and gives up at the first failed check after the
    // deadline. A 10 s limit therefore allows about 200 looks.
    static bool Eventually(const std::function<bool()>& condition,
                           std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (condition()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
    }
    // "click:<name>", "view:<name>", "task:<name>" of the records the
    // collector received, in the order it received them.
    std::vector<std::string> Reports() const {
        std::vector<std::string> reports;
        // Records() holds the records in arrival order, and the order is kept. Each stored text is
        // parsed leniently.
        for (const auto& stored : collector_.Records()) {
            const Json::Value record = ParseLenientJson(stored.text);
            const Json::Value& p = record["properties"];
            const std::string event = record["event"].asString();
            // Click and view events are labelled by kt_name and task events by kt_task_name. Any
            // other event goes in under its own name, so an unexpected event still shows in a
            // failed comparison.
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
        // WaitForWindowNamed waits before answering, so a false answer costs its whole wait.
        return !xvfb_.WaitForWindowNamed(setup_->pid(), title).empty();
    }
    // None of the installer's windows with this title is on the screen now
    // (no waiting, unlike `Mapped`).
    bool Unmapped(const std::string& title) {
        // A single look through WindowsNamed; callers wrap it in Eventually when the window needs
        // time to go.
        return xvfb_.WindowsNamed(setup_->pid(), title).empty();
    }
    // Waits up to limit for the named control in the inspection file. The ClickUntil conditions
    // pass 0ms, so that ClickUntil's own loop sets the pace.
    bool Shows(const std::string& name, std::chrono::milliseconds limit = 30s) {
        return tools::WaitForControl(inspect_, name, limit);
    }
    // Uses the same loop as Eventually, looking for a visible window of this class in the
    // inspection file: one look at least, then one every 50 ms until the limit.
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
    // Fails the test if the control cannot be clicked within 30 s. Unlike ClickUntil, it does not
    // check what the click did.
    void ClickOn(const std::string& name) {
        ASSERT_TRUE(tools::ClickControl(inspect_, name, 30s)) << "cannot click " << name;
    }
    // On a busy machine a click can land before the window takes input; it
    // is repeated (at most three times) until what it shows is there.
    bool ClickUntil(const std::string& name, const std::function<bool()>& shown) {
        // Each attempt clicks again and then looks for up to 5 s. A control that cannot be clicked
        // returns false at once, and the worst case is three clicks with about 15 s of looking.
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
        // The tests take this trace as the sign that the product started; without it there is
        // nothing to stop.
        const fs::path trace = ProductFolder() / "Quibex.trace";
        if (!fs::exists(trace)) {
            return;
        }
        // An empty Quibex.quit asks the product to end. The loop then waits up to 100 × 50 ms = 5
        // s for "stopped" in the trace and returns either way.
        writeFile(ProductFolder() / "Quibex.quit", "");
        for (int i = 0; i < 100 && readFile(trace).find("stopped") == std::string::npos; ++i) {
            std::this_thread::sleep_for(50ms);
        }
    }
    // Where the screenshot differs from what a focus ring around `control`
    // looks like (2 px of the accent colour, one pixel off the control's
    // edge, the corners rounded like the pill-shaped button), or where it
    // shows a ring though `ringShown` says none; empty when it matches.
    static std::string RingMismatch(const fs::path& png, const tools::ScreenRect& control,
                                    bool ringShown) {
        const platform::ui::Surface screen = platform::ui::Surface::loadPng(png.string());
        if (screen.isEmpty()) {
            return "cannot read " + png.string();
        }
        // The probes sit on the control's midlines, away from the rounded corners where the ring
        // bends.
        const int midX = (control.left + control.right) / 2;
        const int midY = (control.top + control.bottom) / 2;
        // Without the button's own face, the page is not painted yet and every probe would read
        // background.
        if (!ButtonPainted(png, control)) {
            return "the button is not on the screen";
        }
        // One screen point to test; where labels it in the mismatch text.
        struct Probe {
            const char* where;
            int x;
            int y;
            bool accent;  // when the ring shows
        };
        // Right and bottom act as exclusive edges. The gap pixel is left - 1 on one side and right
        // + 0 on the other, and the ring is left - 2 and left - 3 against right + 1 and right + 2.
        // Example: left 100 and right 200 put the ring at x 97, 98, 201 and 202, with gaps at 99
        // and 200. The corner probes must not be accent, because the ring is rounded there.
        const Probe probes[] = {
            {"left, outer", control.left - 3, midY, true},
            {"left, inner", control.left - 2, midY, true},
            {"left, gap", control.left - 1, midY, false},
            {"left, outside", control.left - 4, midY, false},
            {"right, inner", control.right + 1, midY, true},
            {"right, outer", control.right + 2, midY, true},
            {"right, outside", control.right + 3, midY, false},
            {"top, outer", midX, control.top - 3, true},
            {"top, inner", midX, control.top - 2, true},
            {"top, gap", midX, control.top - 1, false},
            {"bottom, inner", midX, control.bottom + 1, true},
            {"bottom, outer", midX, control.bottom + 2, true},
            {"top left corner", control.left - 3, control.top - 3, false},
            {"bottom right corner", control.right + 2, control.bottom + 2, false},
        };
        std::ostringstream out;
        for (const Probe& p : probes) {
            // With ringShown false, every probe must be off the accent, so the same table also
            // proves that no ring shows.
            const bool wanted = ringShown && p.accent;
            if (IsAccent(screen.pixel(p.x, p.y)) != wanted) {
                // Each mismatch names the probe, its point and the pixel's RGB in hex, with alpha
                // masked off.
                out << p.where << " (" << p.x << "," << p.y << ") is " << std::hex
                    << (screen.pixel(p.x, p.y) & 0xFFFFFF) << std::dec << "; ";
            }
        }
        return out.str();
    }
    // The blue face of the button is on the screen.
    static bool ButtonPainted(const fs::path& png, const tools::ScreenRect& control) {
        const platform::ui::Surface screen = platform::ui::Surface::loadPng(png.string());
        // Loads the PNG on its own. The pixel 12 px in from the left edge, on the vertical middle,
        // is taken to be the face.
        return IsAccent(screen.pixel(control.left + 12, (control.top + control.bottom) / 2));
    }
    // The skin's accent #1890FF, allowing for the smoothing of a curve.
    static bool IsAccent(std::uint32_t argb) {
        // Each channel may differ by up to 0x18 (24) from 0x18, 0x90 and 0xFF, and alpha is
        // ignored. Example: red 0x28 passes (16 off) and red 0x31 fails (25 off); blue must be at
        // least 0xE7.
        const auto near = [](std::uint32_t value, std::uint32_t wanted) {
            return (value > wanted ? value - wanted : wanted - value) <= 0x18;
        };
        return near((argb >> 16) & 0xFF, 0x18) && near((argb >> 8) & 0xFF, 0x90) &&
               near(argb & 0xFF, 0xFF);
    }
    // The install folder inside this machine's sysroot; the trace, quit, config, part and product
    // files are looked up here.
    fs::path ProductFolder() const {
        return sysroot() / "drive_c" / "Program Files (x86)" / "Quibex";
    }

    XvfbServer xvfb_;
    collector::Collector collector_;
    std::unique_ptr<tools::PackageServer> server_;
    // Null once a test has waited and reset it; TearDown kills only a process still held here.
    std::unique_ptr<BackgroundProcess> setup_;
    fs::path inspect_;
    // Read by Start; tests set it before calling Start.
    std::vector<std::string> options_;  // more command-line options for quibex-setup
};

// Walks the first page, then the custom page, back, the default install, the progress page and the
// finished page. It waits for the product's trace and leaves through openProduceBtn.
TEST_F(WizardE2e, TheQuickPathGoesThroughTheFourPagesToTheProductStart) {
    // The download pauses a moment, so the progress page is seen.
    Fault("stall_after=65536&stall_seconds=1&method=GET");
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped(kWizardTitle));
    // Each step clicks until the next page's control appears, looking with 0ms so that ClickUntil
    // does the waiting.
    ASSERT_TRUE(ClickUntil("customeBtn", [&] { return Shows("installDirEdit", 0ms); })) << "page 1";
    ASSERT_TRUE(ClickUntil("backBtn", [&] { return Shows("defaultInstallBtn", 0ms); }))
        << "page 0 again";
    ASSERT_TRUE(ClickUntil("defaultInstallBtn", [&] { return Shows("installPrg", 0ms); }))
        << "page 2";
    ASSERT_TRUE(Shows("openProduceBtn", 60s)) << "page 3";
    const fs::path trace = ProductFolder() / "Quibex.trace";
    // Gives the product up to 200 × 50 ms = 10 s to write its trace.
    for (int i = 0; i < 200 && !fs::exists(trace); ++i) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(fs::exists(trace)) << "the product started when installed";
    ClickOn("openProduceBtn");
    // The exit status must be 0. Resetting setup_ afterwards keeps TearDown from killing a
    // finished process.
    EXPECT_EQ(setup_->wait(20s), 0);
    setup_.reset();
    // Seven matches the seven reports that the ordered-reports test lists for this same path.
    EXPECT_TRUE(collector_.WaitForRecords(7, 10s)) << "the reports were sent at exit";
}

// An English desktop gets the wizard in English, every page and prompt
// read from the inspection file, and the package is installed in English.
TEST_F(WizardE2e, AnEnglishDesktopInstallsInEnglish) {
    // The download pauses long enough for the progress page's title to be read.
    Fault("stall_after=65536&stall_seconds=3&method=GET");
    // LANG alone selects English; every other variable keeps Start's default.
    Start({{"LANG", "en_US.UTF-8"}});
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped("^Quibex Setup$"));
    // A control that is not visible reads "<not shown>", so a failure message says so instead of
    // printing an empty string.
    const auto text = [&](const char* name) {
        return tools::VisibleControlText(inspect_, name).value_or("<not shown>");
    };
    // The inspection file follows the window a moment later.
    const auto shows = [&](const char* name, const std::string& expected) {
        // Polls the control's text for up to Eventually's default 10 s.
        return Eventually([&] { return text(name) == expected; });
    };
    EXPECT_TRUE(shows("defaultInstallBtn", "Install Now")) << text("defaultInstallBtn");
    EXPECT_TRUE(shows("customeBtn", "Custom Install")) << text("customeBtn");

    // Opens the exit prompt only to read its texts; cancelBtn then dismisses it.
    ASSERT_TRUE(ClickUntil("closebtn", [&] { return ShowsWindow("ExitTipWnd", 0ms); }));
    ASSERT_TRUE(Mapped("^Quibex Setup Message$"));
    EXPECT_TRUE(shows("captionLbl", "Notice")) << text("captionLbl");
    EXPECT_TRUE(shows("textLbl", "Are you sure you want to quit the installation?"))
        << text("textLbl");
    EXPECT_TRUE(shows("okBtn", "Yes")) << text("okBtn");
    EXPECT_TRUE(shows("cancelBtn", "No")) << text("cancelBtn");
    ClickOn("cancelBtn");

    ASSERT_TRUE(ClickUntil("customeBtn", [&] { return Shows("installDirEdit", 0ms); }));
    EXPECT_TRUE(shows("backBtn", "Back")) << text("backBtn");
    EXPECT_TRUE(shows("chDirBtn", "Browse")) << text("chDirBtn");
    EXPECT_TRUE(shows("createDSCb", "Create a desktop shortcut")) << text("createDSCb");
    EXPECT_TRUE(shows("createQSCb", "Add to Quick Launch")) << text("createQSCb");
    EXPECT_TRUE(shows("customeInstallBtn", "Install Now")) << text("customeInstallBtn");

    ASSERT_TRUE(ClickUntil("customeInstallBtn", [&] { return Shows("installPrg", 0ms); }));
    // rfind with position 0 matches only at the start, so this is a prefix test; the text goes on
    // after "Installing: ".
    EXPECT_TRUE(Eventually([&] { return text("progressLb").rfind("Installing: ", 0) == 0; }))
        << text("progressLb");
    // During the download the title carries the percentage; the plain title is back on the
    // finished page.
    ASSERT_TRUE(Mapped("^Quibex Setup - [0-9]+%$")) << "the title tells the progress";
    ASSERT_TRUE(Shows("openProduceBtn", 60s)) << "page 3";
    EXPECT_TRUE(shows("openProduceBtn", "Start Quibex")) << text("openProduceBtn");
    ASSERT_TRUE(Mapped("^Quibex Setup$"));
    // The child installer writes config.ini into the product folder, and the language it was told
    // should appear there.
    const std::string config = readFile(ProductFolder() / "config.ini");
    EXPECT_NE(config.find("Language=en-US"), std::string::npos)
        << "the child installer was told the language: " << config;
    ClickOn("openProduceBtn");
    EXPECT_EQ(setup_->wait(20s), 0);
    setup_.reset();
}

// Cancels a first prompt, checks that the installer still runs 300 ms later, waits for that prompt
// to go, then confirms a second prompt.
TEST_F(WizardE2e, TheCloseButtonAsksFirstAndOnlyYesCloses) {
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped(kWizardTitle));
    ASSERT_TRUE(ClickUntil("closebtn", [&] { return ShowsWindow("ExitTipWnd", 0ms); }));
    ASSERT_TRUE(Mapped(kPromptTitle));
    ClickOn("cancelBtn");
    std::this_thread::sleep_for(300ms);
    // wait(0ms) returning -1 is read as "still running".
    EXPECT_EQ(setup_->wait(0ms), -1) << "否 keeps the installer";
    ASSERT_TRUE(Shows("defaultInstallBtn"));
    // Up to 100 × 50 ms = 5 s for the first prompt to leave the inspection file; otherwise the
    // next ClickUntil condition could see the old prompt and pass at once.
    for (int i = 0; i < 100 && ShowsWindow("ExitTipWnd", 0ms); ++i) {
        std::this_thread::sleep_for(50ms);  // the first prompt is gone
    }
    ASSERT_TRUE(ClickUntil("closebtn", [&] { return ShowsWindow("ExitTipWnd", 0ms); }));
    ASSERT_TRUE(Mapped(kPromptTitle));
    ClickOn("okBtn");
    EXPECT_EQ(setup_->wait(20s), 0) << "是 closes";
    setup_.reset();
}

TEST_F(WizardE2e, ClosingDuringTheDownloadAsksAndNoKeepsTheInstallationGoing) {
    // A 4 s stall after 65536 bytes (64 KiB) keeps the download going long enough to press Alt+F4
    // on the progress page.
    Fault("stall_after=65536&stall_seconds=4&method=GET");
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped(kWizardTitle));
    ASSERT_TRUE(ClickUntil("defaultInstallBtn", [&] { return Shows("installPrg", 0ms); }));
    ASSERT_TRUE(Shows("minbtn", 10s)) << "the minimise button shows while downloading";
    // During the download the page has no close button, so Alt+F4 is the way to ask.
    EXPECT_FALSE(tools::FindVisibleControl(inspect_, "closebtn")) << "no close button";
    Keys(kWizardTitle, {"alt+F4"});
    ASSERT_TRUE(ShowsWindow("ExitTipWnd")) << "Alt+F4 asks while the package downloads";
    ClickOn("cancelBtn");
    ASSERT_TRUE(Shows("openProduceBtn", 60s)) << "否: the installation goes on";
    // The finished page's close button ends the installer without a prompt.
    ClickOn("closebtn");
    EXPECT_EQ(setup_->wait(20s), 0) << "the finished page closes without asking";
    setup_.reset();
}

// The user leaves a crawling download: the installer ends at once, keeps the
// bytes received, records nothing and says so to analytics; the next run
// continues from the kept bytes and installs.
struct LeaveCase {
    // The value given as -downloadtype; it also names the test instance.
    const char* downloadType;
    const char* partSuffix;  // of the part file the download is resumed from
    bool rangeToTheEnd;      // the resumed range names its last byte
};

// Type 1 resumes from a ".part" file with an open range such as "bytes=N-". Type 3 resumes from
// "_0" with the last byte named.
const LeaveCase kLeaveCases[] = {
    {"1", ".part", false},
    {"3", "_0", true},
};

// Runs the leave test once for each LeaveCase, on the same fixture.
class WizardLeave : public WizardE2e, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(WizardLeave, LeavingACrawlingDownloadKeepsItsBytesForTheNextRun) {
    const LeaveCase& c = GetParam();
    options_ = {std::string("-downloadtype=") + c.downloadType};
    // rate=20000 slows every GET, so the download is still running when the user leaves.
    Fault("method=GET&rate=20000");
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped(kWizardTitle));
    ASSERT_TRUE(ClickUntil("defaultInstallBtn", [&] { return Shows("installPrg", 0ms); }));
    // The part file lies in the product folder, next to where the product would be installed.
    const fs::path part = ProductFolder() / (std::string("__Package_Quibex.exe") + c.partSuffix);
    // Up to 30 s for a part file holding at least one byte.
    ASSERT_TRUE(Eventually([&] { return fs::exists(part) && fs::file_size(part) > 0; }, 30s))
        << "the download began";
    ASSERT_TRUE(Shows("minbtn", 10s));
    Keys(kWizardTitle, {"alt+F4"});
    ASSERT_TRUE(ShowsWindow("ExitTipWnd")) << "Alt+F4 asks while the package downloads";
    ClickOn("okBtn");
    // Generous: a download that did not stop would hold the exit for a minute.
    EXPECT_EQ(setup_->wait(20s), 0) << "是 leaves";
    setup_.reset();

    ASSERT_TRUE(fs::exists(part)) << "the bytes received stay for the next run";
    // Taken as a signed size, so it compares with 0 and prints as the resume offset.
    const auto kept = static_cast<long long>(fs::file_size(part));
    EXPECT_GT(kept, 0);
    EXPECT_FALSE(fs::exists(ProductFolder() / "set.ini")) << "nothing is recorded";
    EXPECT_FALSE(fs::exists(ProductFolder() / "Quibex.exe")) << "nothing is installed";
    // The registry file may be missing altogether; either way, it must not carry InstallPath.
    const fs::path registry = sysroot() / "registry" / "HKCU.reg";
    EXPECT_TRUE(!fs::exists(registry) ||
                readFile(registry).find("InstallPath") == std::string::npos)
        << readFile(registry);
    // Order of the first run's reports; the last one is the leave itself.
    const std::vector<std::string> expected = {"click:立即安装", "view:安装中", "task:下载器启动",
                                               "task:开始下载大包", "task:下载中退出"};
    ASSERT_TRUE(collector_.WaitForRecords(expected.size(), 10s));
    EXPECT_EQ(Reports(), expected) << "the user's leaving is reported, no failure";
    // The last record is the leave report; its result must be Cancelled rather than a failure.
    const Json::Value left = ParseLenientJson(collector_.Records().back().text)["properties"];
    EXPECT_EQ(left["kt_task_result"].asString(), "Cancelled");
    EXPECT_EQ(left["ktc_ab"].asString(), "IN");

    // Clears the faults and the request log, so the second run goes at full speed and only its own
    // requests are counted.
    server_->clearFaults();
    server_->clearRequests();
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped(kWizardTitle));
    // At full speed the progress page can pass between two looks.
    ASSERT_TRUE(ClickUntil("defaultInstallBtn", [&] {
        return Shows("installPrg", 0ms) || Shows("openProduceBtn", 0ms);
    }));
    ASSERT_TRUE(Shows("openProduceBtn", 60s)) << "the next run installs";
    EXPECT_TRUE(fs::exists(ProductFolder() / "Quibex.exe"));
    EXPECT_FALSE(fs::exists(part));
    EXPECT_TRUE(Eventually([&] {
        return fs::exists(registry) && readFile(registry).find("InstallPath") != std::string::npos;
    })) << "this run is recorded";
    // Keeps only GETs answered with a 2xx status, and from each its Range header.
    std::vector<std::string> gets;
    for (const tools::RequestRecord& request : server_->requests()) {
        if (request.method == "GET" && request.status / 100 == 2) {
            gets.push_back(request.range);
        }
    }
    const auto packageBytes = fs::file_size(sysroot() / "server" / "QuibexSetup.exe");
    // Example: a package of 1,000,000 bytes with 300,000 kept expects "bytes=300000-999999" for
    // type 3 and "bytes=300000-" for type 1.
    const std::string rangeEnd = c.rangeToTheEnd ? std::to_string(packageBytes - 1) : "";
    // Exactly one successful GET, so the package was not fetched again from byte 0.
    EXPECT_EQ(gets, (std::vector<std::string>{"bytes=" + std::to_string(kept) + "-" + rangeEnd}))
        << "the next run continues from the kept bytes";
    ClickOn("openProduceBtn");
    EXPECT_EQ(setup_->wait(20s), 0);
    setup_.reset();
}

// Names the instances Type1 and Type3 after downloadType.
INSTANTIATE_TEST_SUITE_P(Types, WizardLeave, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& leave) {
                             return std::string("Type") + leave.param.downloadType;
                         });

// Installs by keys alone: focus order, the focus ring, check box toggling and Return on each main
// button.
TEST_F(WizardE2e, AKeyboardAloneInstallsFromTheFirstPageToTheProductStart) {
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped(kWizardTitle));
    ASSERT_TRUE(FocusIs("defaultInstallBtn")) << "the first page's main button has the focus";
    // After keyboard use the focused button wears the skin's accent ring
    // just outside its rounded edge (the README shows this screenshot);
    // before it, nothing shows where the focus is.
    const auto button = tools::FindVisibleControl(inspect_, "defaultInstallBtn");
    ASSERT_TRUE(button);
    const fs::path before = sysroot() / "before-keys.png";
    // Retries until a screenshot shows the button's face, so the ring check never runs on an
    // unpainted screen.
    ASSERT_TRUE(Eventually([&] {
        return xvfb_.SaveScreenPng(before.string()) && ButtonPainted(before, *button);
    })) << "the first page is on the screen";
    EXPECT_EQ(RingMismatch(before, *button, false), "") << "a ring before any key";
    Keys(kWizardTitle, {"Tab"});
    ASSERT_TRUE(FocusIs("customeBtn")) << "Tab moves on";
    Keys(kWizardTitle, {"shift+Tab"});
    ASSERT_TRUE(FocusIs("defaultInstallBtn")) << "Shift+Tab moves back";
    // Saved in the working directory rather than the sysroot, so the picture stays after the test.
    const fs::path shot = fs::current_path() / "wizard-focus-ring.png";
    std::string mismatch;
    // Retries until the ring matches, keeping the last mismatch for the failure message.
    EXPECT_TRUE(Eventually([&] {
        mismatch = xvfb_.SaveScreenPng(shot.string()) ? RingMismatch(shot, *button, true)
                                                      : "no screenshot";
        return mismatch.empty();
    })) << mismatch;
    // Tab moves from defaultInstallBtn to customeBtn, and Return presses it.
    Keys(kWizardTitle, {"Tab", "Return"});
    ASSERT_TRUE(Shows("installDirEdit")) << "Return on 自定义安装 opens the custom page";
    ASSERT_TRUE(FocusIs("customeInstallBtn")) << "the page change moved the focus";
    // Space toggles a check box, and again.
    const auto selected = [&](bool wanted) {
        return Eventually([&] {
            return tools::IsControlSelected(inspect_, "createDSCb") == std::optional<bool>(wanted);
        });
    };
    ASSERT_TRUE(selected(true));
    // Two Shift+Tab presses go back from customeInstallBtn to createDSCb, past one control between
    // them.
    Keys(kWizardTitle, {"shift+Tab", "shift+Tab"});
    ASSERT_TRUE(FocusIs("createDSCb"));
    Keys(kWizardTitle, {"space"});
    EXPECT_TRUE(selected(false)) << "Space clears the check box";
    Keys(kWizardTitle, {"space"});
    EXPECT_TRUE(selected(true)) << "Space selects it again";
    // Tab, Tab returns to customeInstallBtn and Return presses it, starting the installation.
    Keys(kWizardTitle, {"Tab", "Tab", "Return"});
    ASSERT_TRUE(Shows("openProduceBtn", 60s)) << "installed";
    ASSERT_TRUE(FocusIs("openProduceBtn")) << "the finished page's main button has the focus";
    const fs::path trace = ProductFolder() / "Quibex.trace";
    EXPECT_TRUE(Eventually([&] { return fs::exists(trace); })) << "the product started";
    Keys(kWizardTitle, {"Return"});
    EXPECT_EQ(setup_->wait(20s), 0) << "Return on 立即体验 closes the installer";
    setup_.reset();
}

TEST_F(WizardE2e, EscapeAndAltF4OnTheFirstPagesAskLikeTheCloseButton) {
    // page is the control that proves its page is shown; key is the xdotool key name sent to the
    // wizard.
    struct Case {
        const char* page;  // a control of the page
        const char* key;
    };
    const Case kCases[] = {
        {"defaultInstallBtn", "Escape"},
        {"defaultInstallBtn", "alt+F4"},
        {"customeInstallBtn", "Escape"},
        {"customeInstallBtn", "alt+F4"},
    };
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped(kWizardTitle));
    for (const Case& c : kCases) {
        // Moves to the custom page once; later cases find it already shown and click nothing.
        if (std::string(c.page) == "customeInstallBtn" && !Shows(c.page, 0ms)) {
            ASSERT_TRUE(ClickUntil("customeBtn", [&] { return Shows(c.page, 0ms); }));
        }
        Keys(kWizardTitle, {c.key});
        ASSERT_TRUE(ShowsWindow("ExitTipWnd")) << c.key << " on " << c.page << " asks first";
        ASSERT_TRUE(Mapped(kPromptTitle));
        // Escape on the question answers as its close button: the installer stays.
        Keys(kPromptTitle, {"Escape"});
        EXPECT_TRUE(Eventually([&] { return !ShowsWindow("ExitTipWnd", 0ms); }));
        // wait(0ms) gives -1 while the process runs, so any other value means the key closed the
        // installer without asking.
        EXPECT_EQ(setup_->wait(0ms), -1) << c.key << " on " << c.page << " closed at once";
        EXPECT_TRUE(Shows(c.page, 0ms));
    }
    Keys(kWizardTitle, {"alt+F4"});
    ASSERT_TRUE(ShowsWindow("ExitTipWnd"));
    // The prompt's confirm button holds the focus, so Return below answers it.
    ASSERT_TRUE(FocusIs("okBtn")) << "是 has the focus";
    Keys(kPromptTitle, {"Return"});
    EXPECT_EQ(setup_->wait(20s), 0) << "Return on 是 leaves";
    setup_.reset();
}

TEST_F(WizardE2e, ADoubleClickOnOpenStartsTheProductOnce) {
    const fs::path shellLog = sysroot() / "shell-open.log";
    // The extra lines give the sample package a start URL, and the shell log records what the
    // installer opens.
    Start({{"QUIBEX_SAMPLE_EXTRA_LINES",
            "StartupStyle=UserStartup|StartUrl=https://www.quibex.invalid/welcome"},
           {"QUIBEX_SHELL_OPEN_LOG", shellLog.string()}});
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped(kWizardTitle));
    // A quick installation may pass the progress page between two looks.
    ASSERT_TRUE(ClickUntil("defaultInstallBtn", [&] {
        return Shows("installPrg", 0ms) || Shows("openProduceBtn", 0ms);
    })) << setup_->output();
    ASSERT_TRUE(Shows("openProduceBtn", 60s)) << "page 3";
    const auto rect = tools::FindVisibleControl(inspect_, "openProduceBtn");
    ASSERT_TRUE(rect);
    // Moves the pointer to the button's centre, using integer midpoints of its edges.
    ASSERT_TRUE(xvfb_.MovePointer((rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2));
    // Two presses of mouse button 1 with 40 ms between them make a double click.
    ASSERT_EQ(xvfb_.Xdo({"click", "--repeat", "2", "--delay", "40", "1"}).exitStatus, 0);
    EXPECT_EQ(setup_->wait(20s), 0);
    setup_.reset();
    const std::string log = readFile(shellLog);
    // Counts matches, restarting one character after each hit, so overlapping matches would each
    // count.
    const auto count = [&log](const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    // The URL and the product each appear once, so the second click of the double click opened
    // nothing more.
    EXPECT_EQ(count("https://www.quibex.invalid/welcome"), 1u) << log;
    EXPECT_EQ(count("Quibex.exe"), 1u) << log;
}

TEST_F(WizardE2e, ASecondStartBringsTheMinimisedWizardBackToTheFront) {
    // Activation goes through a window manager, as on a desktop.
    BackgroundProcess openbox({"/usr/bin/openbox", "--sm-disable"}, {{"DISPLAY", xvfb_.display()}});
    ASSERT_TRUE(Eventually([&] { return xvfb_.HasWindowManager(); }, 30s))
        << "openbox manages the display " << openbox.output();
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped(kWizardTitle));
    // Minimises until MainWnd is no longer visible in the inspection file.
    ASSERT_TRUE(ClickUntil("minbtn", [&] { return !ShowsWindow("MainWnd", 0ms); }))
        << "minimised, the wizard is off the screen";
    EXPECT_TRUE(Eventually([&] { return Unmapped(kWizardTitle); })) << "the window is unmapped";

    // A second instance without the inspection file or a download URL; it meets the running one
    // and leaves.
    BackgroundProcess second(std::vector<std::string>{BuiltProgram("app/quibex-setup")},
                             std::map<std::string, std::optional<std::string>>{
                                 {"DISPLAY", xvfb_.display()},
                                 {"QUIBEX_UI_BACKEND", "x11"},
                                 {"QUIBEX_COLLECTOR_URL", collector_.UploadUrl()}});
    // An exit code of -1 reads as 255, the low byte of the status.
    EXPECT_EQ(second.wait(20s), 255) << "the second start leaves with -1 " << second.output();
    EXPECT_TRUE(ShowsWindow("MainWnd", 20s)) << "the wizard is restored";
    EXPECT_TRUE(Mapped(kWizardTitle));
    EXPECT_TRUE(Eventually([&] {
        const ProcessResult active = xvfb_.Xdo({"getactivewindow", "getwindowname"});
        // The window name reported by xdotool must contain the wizard title.
        return active.exitStatus == 0 && active.out.find("Quibex 安装程序") != std::string::npos;
    })) << "the wizard is the active window";
    // Alt+F4 is the window manager's close here: it asks first, too.
    Keys(kWizardTitle, {"alt+F4"});
    EXPECT_TRUE(ShowsWindow("ExitTipWnd")) << "the window manager's close asks first";
    // Stops openbox with SIGTERM and waits for it, so that it is gone before TearDown.
    openbox.kill(SIGTERM);
    openbox.wait();
}

// The reports of a quick installation reach the collector whole and in the
// order they were made, though analytics starts beside the window: each
// carries the screen the window is on.
TEST_F(WizardE2e, TheQuickPathReportsReachTheCollectorInTheOrderTheyWereMade) {
    // The download pauses a moment, so the progress page is seen.
    Fault("stall_after=65536&stall_seconds=1&method=GET");
    Start();
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped(kWizardTitle));
    ASSERT_TRUE(ClickUntil("defaultInstallBtn", [&] { return Shows("installPrg", 0ms); }));
    ASSERT_TRUE(Shows("openProduceBtn", 60s)) << "the installation ended";
    ClickOn("openProduceBtn");
    EXPECT_EQ(setup_->wait(20s), 0);
    setup_.reset();
    // The reports a quick installation makes, in the order it makes them.
    const std::vector<std::string> expected = {
        "click:立即安装",    "view:安装中",   "task:下载器启动", "task:开始下载大包",
        "task:大包下载完毕", "task:安装成功", "click:立即体验"};
    ASSERT_TRUE(collector_.WaitForRecords(expected.size(), 10s));
    EXPECT_EQ(Reports(), expected);
    // Every record, not just the last one, must carry the screen size: 1280 by 800.
    for (const auto& stored : collector_.Records()) {
        const Json::Value p = ParseLenientJson(stored.text)["properties"];
        EXPECT_EQ(p["$screen_width"].asInt(), 1280) << stored.text;
        EXPECT_EQ(p["$screen_height"].asInt(), 800) << stored.text;
    }
}

// One traced phase: milliseconds since the process started, and a reading of a monotonic clock
// used to order the phases.
struct TracedPhase {
    double sinceExecMs = 0;
    double monotonic = 0;
};

// Reads lines of the form "name<TAB>sinceExecMs monotonic" and skips lines that do not parse. A
// repeated name overwrites its map entry but is pushed to order again, which is how the caller
// sees a phase traced twice.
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
// Whether the installer's process has a library of that name mapped.
bool MapsLibrary(int pid, const std::string& library) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(library) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Runs the installer three times under different accessibility environments and checks whether the
// toolkit library gets mapped.
TEST_F(WizardE2e, WithoutAnAccessibilityBusNothingOfItLoadsAndTheWizardWorks) {
    struct Case {
        const char* what;
        std::map<std::string, std::optional<std::string>> env;
        bool toolkitLoads;
    };
    const std::vector<Case> cases = {
        {"no session bus and no accessibility bus",
         {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
          {"AT_SPI_BUS_ADDRESS", std::nullopt},
          {"QUIBEX_A11Y", std::nullopt},
          {"NO_AT_BRIDGE", std::nullopt}},
         false},
        {"a bus named, but switched off",
         {{"AT_SPI_BUS_ADDRESS", "unix:path=" + (sysroot() / "no-bus").string()},
          {"QUIBEX_A11Y", "0"}},
         false},
        // The check itself: a bus named and nothing switched off loads the
        // toolkit (the bridge then finds no bus at that address).
        {"a bus named",
         {{"AT_SPI_BUS_ADDRESS", "unix:path=" + (sysroot() / "no-bus").string()},
          {"QUIBEX_A11Y", std::nullopt},
          {"NO_AT_BRIDGE", std::nullopt}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous run's inspection file, so Shows cannot pass on stale content.
        fs::remove(inspect_);
        Start(c.env);
        ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
        ASSERT_TRUE(Mapped(kWizardTitle));
        // The close button's prompt: the wizard answers, and its first frame
        // is long on the screen, so whatever follows it has happened.
        ASSERT_TRUE(ClickUntil("closebtn", [&] { return ShowsWindow("ExitTipWnd", 0ms); }));
        ASSERT_TRUE(Mapped(kPromptTitle));
        const int pid = setup_->pid();
        // When the toolkit must not load, the 0ms limit gives a single look that must be false;
        // when it must load, there are up to 10 s for it to appear.
        EXPECT_EQ(
            Eventually([&] { return MapsLibrary(pid, "libatk-1.0"); }, c.toolkitLoads ? 10s : 0ms),
            c.toolkitLoads);
        if (!c.toolkitLoads) {
            EXPECT_FALSE(MapsLibrary(pid, "libatk-bridge")) << "the bridge stays unloaded";
        }
        ClickOn("okBtn");
        EXPECT_EQ(setup_->wait(20s), 0) << "是 closes";
        setup_.reset();
    }
}

// Runs with QUIBEX_TRACE_STARTUP, reads the trace until all 13 phases are present, then checks
// their count and their order.
TEST_F(WizardE2e, TheStartUpTraceNamesEachPhaseOnceInTheOrderOfTheStart) {
    const fs::path trace = sysroot() / "startup.trace";
    Start({{"QUIBEX_TRACE_STARTUP", trace.string()}});
    ASSERT_TRUE(Shows("defaultInstallBtn")) << setup_->output();
    ASSERT_TRUE(Mapped(kWizardTitle));
    const std::vector<std::string> all = {
        "libraries",       "settings",    "mutex",          "transfer library", "X connection",
        "analytics start", "skin open",   "fonts ready",    "markup built",     "mapped",
        "window created",  "first paint", "analytics ready"};
    std::vector<std::string> order;
    std::map<std::string, TracedPhase> phases;
    // Up to 200 × 50 ms = 10 s. Order is cleared before each read, so only the last read counts.
    // The loop stops on distinct names, so a duplicated phase shows up in order's size.
    for (int i = 0; i < 200 && phases.size() < all.size(); ++i) {
        order.clear();
        phases = ReadTrace(trace, order);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(order.size(), all.size()) << "each phase once";
    for (const std::string& name : all) {
        EXPECT_EQ(phases.count(name), 1u) << name << " is traced";
    }
    // The main thread's phases must have non-decreasing monotonic times in this sequence.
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
    // The tracker's start, with its synced writes, waits for the first frame.
    EXPECT_LE(phases["first paint"].monotonic, phases["analytics ready"].monotonic);
    // Nothing transfers before the first frame, so libcurl need not load before it.
    EXPECT_LE(phases["first paint"].monotonic, phases["transfer library"].monotonic);
    // The time since exec of the first phase must not be negative or later than the first paint.
    EXPECT_GE(phases["libraries"].sinceExecMs, 0.0);
    EXPECT_LE(phases["libraries"].sinceExecMs, phases["first paint"].sinceExecMs);
}

}  // namespace
}  // namespace quibex::test
