// skin-viewer on a real X server (an Xvfb of the test's own): controls found
// by name in the inspection file and clicked with xdotool print their
// notifications; the pointer moved into the caption band leaves the button
// it came from; the check box toggles; the close button and Alt+F4 close
// it with 0; the screen matches skin-render's drawing of the same window;
// a markup that makes no window shows the failure box and exits with 1.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "Compositor.h"
#include "Json.h"
#include "ProcessRunner.h"
#include "XvfbServer.h"
#include "platform/ui/Surface.h"

namespace {

using quibex::test::BackgroundProcess;
using quibex::test::BuiltProgram;
using quibex::test::ProcessResult;
using quibex::test::RunProcess;
using quibex::test::XvfbServer;
namespace ui = platform::ui;

const std::string kSkin = std::string(SKIN_VIEWER_TEST_DATA) + "/viewer";

// Fixture with a default-sized Xvfb, an inspection file path and the viewer under test. TearDown
// only removes the file, so each test closes the viewer itself and checks its exit status.
class SkinViewerE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.ready()) << "Xvfb did not start";
        inspect_ = ::testing::TempDir() + "/skin-viewer-" + std::to_string(getpid()) + ".json";
        std::remove(inspect_.c_str());
    }
    void TearDown() override { std::remove(inspect_.c_str()); }

    // By default it starts Viewer.xml from the test skin and waits for body's init notification.
    // Other callers pass --builtin in the skin position, along with the init line of their own
    // root control.
    void StartViewer(std::vector<std::string> extra = {}, const std::string& skin = kSkin,
                     const std::string& markup = "Viewer.xml",
                     const std::string& ready = "notify windowinit body 0 0") {
        // extra options such as --select come after the skin and the markup.
        std::vector<std::string> argv{BuiltProgram("tools/skin-viewer/skin-viewer"), skin, markup};
        argv.insert(argv.end(), extra.begin(), extra.end());
        // QUIBEX_UI_INSPECT gives the viewer the path that Inspection and Control read.
        viewer_ = std::make_unique<BackgroundProcess>(
            argv,
            std::map<std::string, std::optional<std::string>>{{"DISPLAY", xvfb_.display()},
                                                              {"QUIBEX_UI_BACKEND", "x11"},
                                                              {"QUIBEX_UI_INSPECT", inspect_}});
        ASSERT_TRUE(viewer_->waitForOutput(ready)) << viewer_->output();
    }

    // Reads the whole file again on each call, so polling sees later writes.
    Json::Value Inspection() {
        std::ifstream in(inspect_);
        std::stringstream text;
        text << in.rdbuf();
        return quibex::test::ParseJson(text.str());
    }

    // The named control of the viewer's window, waiting until the file has it
    // laid out (the file is written before the first layout too).
    Json::Value Control(const std::string& name) {
        // Polls every 20 ms for ten seconds, and a control counts once its width is positive. On
        // timeout it records a failure and returns a null Json::Value.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const Json::Value doc = Inspection();
            for (const Json::Value& window : doc["windows"]) {
                for (const Json::Value& control : window["controls"]) {
                    if (control["name"].asString() == name && control["rect"][2].asInt() > 0) {
                        return control;
                    }
                }
            }
            usleep(20000);
        }
        ADD_FAILURE() << "no control " << name << " in the inspection file";
        return Json::Value();
    }

    void Xdo(const std::vector<std::string>& args) {
        ProcessResult r = xvfb_.Xdo(args);
        ASSERT_EQ(r.exitStatus, 0) << "xdotool failed: " << r.err;
    }

    // Clicks the centre of the control's rect, using integer halves: a rect of (10, 20, 30, 40) is
    // clicked at (25, 40). A hidden control stops the test.
    void Click(const std::string& name) {
        const Json::Value control = Control(name);
        ASSERT_TRUE(control["visible"].asBool()) << name;
        const int x = control["rect"][0].asInt() + control["rect"][2].asInt() / 2;
        const int y = control["rect"][1].asInt() + control["rect"][3].asInt() / 2;
        Xdo({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
    }

    // Default screen; the position checks below expect 1280x800.
    XvfbServer xvfb_;
    std::string inspect_;
    std::unique_ptr<BackgroundProcess> viewer_;
};

TEST_F(SkinViewerE2eTest, AButtonFoundByNameAndClickedPrintsItsClick) {
    StartViewer();
    Click("goBtn");
    EXPECT_TRUE(viewer_->waitForOutput("notify click goBtn 0 0\n")) << viewer_->output();
    const Json::Value window = Inspection()["windows"][0];
    EXPECT_EQ(window["class"].asString(), "Viewer");
    // Centred on the 1280x800 screen.
    EXPECT_EQ(window["rect"][0].asInt(), 440);
    EXPECT_EQ(window["rect"][1].asInt(), 250);
    // The close button's click must be printed, and then the viewer must exit with 0.
    Click("closebtn");
    EXPECT_TRUE(viewer_->waitForOutput("notify click closebtn 0 0")) << viewer_->output();
    EXPECT_EQ(viewer_->wait(std::chrono::seconds(10)), 0);
}

TEST_F(SkinViewerE2eTest, TheCheckBoxToggles) {
    StartViewer();
    // agreeChk starts selected. A click must print both click and selectchanged and then clear
    // selected in the file; the file may lag, so it is polled for five seconds.
    EXPECT_TRUE(Control("agreeChk")["selected"].asBool()) << "selected in the markup";
    Click("agreeChk");
    ASSERT_TRUE(viewer_->waitForOutput("notify selectchanged agreeChk 0 0")) << viewer_->output();
    EXPECT_NE(viewer_->output().find("notify click agreeChk 0 0"), std::string::npos);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Control("agreeChk")["selected"].asBool() &&
           std::chrono::steady_clock::now() < deadline) {
        usleep(20000);
    }
    EXPECT_FALSE(Control("agreeChk")["selected"].asBool());
    // Alt+F4 is the second way to close, with the same exit status 0.
    Xdo({"key", "alt+F4"});
    EXPECT_EQ(viewer_->wait(std::chrono::seconds(10)), 0) << "Alt+F4 closes it";
}

TEST_F(SkinViewerE2eTest, ThePointerMovedFromTheCloseButtonIntoTheCaptionLeavesIt) {
    StartViewer();
    const auto centreOf = [this](const std::string& name) {
        const Json::Value control = Control(name);
        return std::vector<std::string>{
            std::to_string(control["rect"][0].asInt() + control["rect"][2].asInt() / 2),
            std::to_string(control["rect"][1].asInt() + control["rect"][3].asInt() / 2)};
    };
    // Centres come from the inspection rects. The pointer enters the button first and then moves
    // onto the title label in the caption.
    const std::vector<std::string> onButton = centreOf("closebtn");
    const std::vector<std::string> onTitle = centreOf("titleLbl");
    Xdo({"mousemove", onButton[0], onButton[1]});
    ASSERT_TRUE(viewer_->waitForOutput("notify mouseenter closebtn 0 0")) << viewer_->output();
    Xdo({"mousemove", onTitle[0], onTitle[1]});
    EXPECT_TRUE(viewer_->waitForOutput("notify mouseleave closebtn 0 0")) << viewer_->output();
    Xdo({"key", "alt+F4"});
    EXPECT_EQ(viewer_->wait(std::chrono::seconds(10)), 0);
}

TEST_F(SkinViewerE2eTest, ASelectedPageIsShownFromTheStart) {
    // Page 1 of the tab layout pages is shown from the start: progress on it is visible, and goBtn
    // on the first page is not.
    StartViewer({"--select", "pages=1"});
    EXPECT_EQ(Control("pages")["page"].asInt(), 1);
    EXPECT_TRUE(Control("progress")["visible"].asBool());
    // Scans the file directly; goBtn is checked only if it is listed, and it must be hidden.
    for (const Json::Value& control : Inspection()["windows"][0]["controls"]) {
        if (control["name"].asString() == "goBtn") {
            EXPECT_FALSE(control["visible"].asBool()) << "the first page is hidden";
        }
    }
    Xdo({"key", "alt+F4"});
    EXPECT_EQ(viewer_->wait(std::chrono::seconds(10)), 0);
}

TEST_F(SkinViewerE2eTest, TheInstallersOwnSkinOpensAndItsCloseButtonCloses) {
    // --builtin stands in the skin position, and the init notification then names winCtn.
    StartViewer({}, "--builtin", "MainWnd.xml", "notify windowinit winCtn 0 0");
    EXPECT_EQ(Inspection()["windows"][0]["class"].asString(), "MainWnd");
    Click("closebtn");
    EXPECT_EQ(viewer_->wait(std::chrono::seconds(10)), 0) << viewer_->output();
}

// Captures the real screen and has skin-render draw the same markup to a PNG, then compares the
// window area pixel by pixel.
TEST_F(SkinViewerE2eTest, TheScreenMatchesSkinRendersDrawing) {
    StartViewer();
    const Json::Value window = Inspection()["windows"][0];
    const int left = window["rect"][0].asInt();
    const int top = window["rect"][1].asInt();
    // Parks the pointer at (5, 5), away from the window, and waits 300 ms so hover effects settle.
    Xdo({"mousemove", "5", "5"});
    usleep(300000);
    const std::string shot = ::testing::TempDir() + "/skin-viewer-x11.png";
    const std::string reference = ::testing::TempDir() + "/skin-viewer-render.png";
    ProcessResult imported =
        RunProcess({"/usr/bin/import", "-window", "root", shot}, {{"DISPLAY", xvfb_.display()}});
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    ProcessResult rendered =
        RunProcess({BuiltProgram("tools/skin-render/skin-render"), kSkin, "Viewer.xml", reference});
    ASSERT_EQ(rendered.exitStatus, 0) << rendered.err;

    const ui::Surface screen = ui::Surface::loadPng(shot);
    const ui::Surface drawn = ui::Surface::loadPng(reference);
    ASSERT_EQ(drawn.size(), (ui::Size{400, 300}));
    // A pixel counts as differing when its red, green or blue differs by more than 8 either way. A
    // 4-pixel margin on every side leaves out the cut corners.
    int differing = 0;
    int compared = 0;
    // The rounded corners are cut by the window's region; the rest must agree.
    for (int y = 4; y < 296; ++y) {
        for (int x = 4; x < 396; ++x) {
            const std::uint32_t a = screen.pixel(left + x, top + y);
            const std::uint32_t b = drawn.pixel(x, y);
            ++compared;
            for (int shift : {16, 8, 0}) {
                const int d =
                    static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
                if (d > 8 || d < -8) {
                    ++differing;
                    break;
                }
            }
        }
    }
    // At most one pixel in 500 may differ: 392 × 292 = 114464 pixels are compared, so 228 may
    // differ.
    EXPECT_LE(differing, compared / 500) << differing << " of " << compared << " pixels differ";
    Xdo({"key", "alt+F4"});
    EXPECT_EQ(viewer_->wait(std::chrono::seconds(10)), 0);
}

// With xcompmgr running, the shadow must darken the screen just right of the window, and the
// window under that spot must not be one of the viewer's.
TEST_F(SkinViewerE2eTest, WithACompositingManagerTheShadowShowsAndLetsClicksThrough) {
    BackgroundProcess compositor({"/usr/bin/xcompmgr"}, {{"DISPLAY", xvfb_.display()}});
    ASSERT_TRUE(WaitForCompositor(xvfb_.display())) << "xcompmgr did not start";
    StartViewer();
    const Json::Value window = Inspection()["windows"][0];
    // right is one past the window's last column, and middle is its middle row.
    const int right = window["rect"][0].asInt() + window["rect"][2].asInt();
    const int middle = window["rect"][1].asInt() + window["rect"][3].asInt() / 2;
    Xdo({"mousemove", "5", "5"});
    usleep(300000);
    const std::string shot = ::testing::TempDir() + "/skin-viewer-shadow.png";
    ProcessResult imported =
        RunProcess({"/usr/bin/import", "-window", "root", shot}, {{"DISPLAY", xvfb_.display()}});
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    const ui::Surface screen = ui::Surface::loadPng(shot);
    auto channel = [](std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; };
    // Right of the window the shadow (red 0x76, green 0x3B, blue 0 at a low
    // alpha) darkens the background, blue most; ten pixels out it is gone.
    const std::uint32_t background = screen.pixel(right + 20, middle);
    const std::uint32_t rim = screen.pixel(right + 1, middle);
    EXPECT_EQ(screen.pixel(right + 10, middle), background);
    EXPECT_LT(channel(rim, 0), channel(background, 0)) << std::hex << rim << " " << background;
    EXPECT_GE(channel(rim, 16), channel(rim, 8));
    EXPECT_GT(channel(rim, 8), channel(rim, 0));

    // The pointer over the shadow is over what lies below, not over ours.
    ProcessResult ours = xvfb_.Xdo({"search", "--class", "quibex"});
    ASSERT_EQ(ours.exitStatus, 0) << ours.err;
    // Moves the pointer two pixels right of the window and reports the window under it in shell
    // form, as WINDOW=<id>.
    ProcessResult below = xvfb_.Xdo({"mousemove", std::to_string(right + 2), std::to_string(middle),
                                     "getmouselocation", "--shell"});
    ASSERT_EQ(below.exitStatus, 0) << below.err;
    const std::size_t at = below.out.find("WINDOW=");
    ASSERT_NE(at, std::string::npos) << below.out;
    // Cuts the id from after WINDOW= up to the end of its line. The newline appended in the search
    // keeps an id like 12 from matching 123.
    const std::string under = below.out.substr(at + 7, below.out.find('\n', at) - at - 7);
    EXPECT_EQ(ours.out.find(under + "\n"), std::string::npos)
        << "window " << under << " is one of the viewer's: " << ours.out;
    // The click lands on whatever lies below; the viewer must still close with Alt+F4 and exit
    // with 0.
    Xdo({"click", "1"});
    Xdo({"key", "alt+F4"});
    EXPECT_EQ(viewer_->wait(std::chrono::seconds(10)), 0);
}

// Missing.xml makes no window, so the viewer shows a message box titled SkinUI. Focusing that box
// and pressing Return must end the viewer with status 1.
TEST_F(SkinViewerE2eTest, AMarkupThatMakesNoWindowShowsTheFailureBoxAndExitsWithOne) {
    viewer_ = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{BuiltProgram("tools/skin-viewer/skin-viewer"), kSkin,
                                 "Missing.xml"},
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", xvfb_.display()},
                                                          {"QUIBEX_UI_BACKEND", "x11"}});
    // --sync makes xdotool wait until such a window is visible.
    ProcessResult found = xvfb_.Xdo({"search", "--sync", "--onlyvisible", "--name", "^SkinUI$"});
    ASSERT_EQ(found.exitStatus, 0) << found.err;
    const std::string box = found.out.substr(0, found.out.find('\n'));
    ASSERT_TRUE(xvfb_.FocusWindow(box)) << "the message box never got the focus";
    Xdo({"key", "Return"});
    EXPECT_EQ(viewer_->wait(std::chrono::seconds(10)), 1);
}

// Arguments after the program, the expected exit status, and the text that standard error must
// contain.
struct HeadlessCase {
    std::vector<std::string> args;
    int status;
    const char* says;
};

TEST(SkinViewerCommandLineTest, BadInputGetsAClearErrorWithoutAWindow) {
    // Status 2 covers usage mistakes (--select or --scale missing, malformed or out of range), a
    // missing skin and an unknown tab layout. Status 1 means the markup made no window, which the
    // headless message box reports on standard error.
    const HeadlessCase cases[] = {
        {{}, 2, "usage: skin-viewer"},
        {{kSkin}, 2, "usage: skin-viewer"},
        {{kSkin, "Viewer.xml", "--select"}, 2, "usage: skin-viewer"},
        {{kSkin, "Viewer.xml", "--select", "pages"}, 2, "usage: skin-viewer"},
        {{kSkin, "Viewer.xml", "--select", "pages=x"}, 2, "usage: skin-viewer"},
        {{kSkin, "Viewer.xml", "--scale", "4"}, 2, "usage: skin-viewer"},
        {{kSkin, "Viewer.xml", "--scale", "big"}, 2, "usage: skin-viewer"},
        {{kSkin, "Viewer.xml", "--scale"}, 2, "usage: skin-viewer"},
        {{"/no/such/skin", "Viewer.xml"}, 2, "no skin at /no/such/skin"},
        {{kSkin, "Viewer.xml", "--select", "nosuch=1"}, 2, "no tab layout nosuch with page 1"},
        {{kSkin, "Missing.xml"}, 1, "message box: SkinUI: 加载资源文件失败"},
    };
    for (const HeadlessCase& c : cases) {
        std::vector<std::string> argv{BuiltProgram("tools/skin-viewer/skin-viewer")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The last argument labels the trace, or "no arguments" for the empty case.
        SCOPED_TRACE(argv.size() > 1 ? argv.back() : "no arguments");
        // The headless backend is used and no DISPLAY is given, so no case opens a window.
        ProcessResult r =
            RunProcess(argv, {{"QUIBEX_UI_BACKEND", "headless"}}, std::chrono::seconds(30));
        EXPECT_EQ(r.exitStatus, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
