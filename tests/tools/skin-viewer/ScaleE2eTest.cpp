// The installer's own skin in skin-viewer on a real X server at a display
// scale, chosen by the desktop's Xft.dpi (set with xrdb) or QUIBEX_SCALE:
// the window, its icon, its hit tests, its caption band, its shadow and its
// native edit all follow the scale.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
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
using Env = std::map<std::string, std::optional<std::string>>;

// Logical width, height and caption band height of MainWnd. The tests expect each one multiplied
// by the scale and rounded.
constexpr int kLogicalWidth = 600;
constexpr int kLogicalHeight = 400;
constexpr int kLogicalCaption = 35;

// Rounds to nearest, with halves going away from zero: 35 at 1.5 is 52.5, which gives 53, and 7 at
// 1.5 is 10.5, which gives 11.
int Scaled(int logical, double scale) {
    return static_cast<int>(std::lround(logical * scale));
}

// A rectangle in device pixels. right and bottom are exclusive: each is one past the last column
// or row.
struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

// The inspection file stores each rect as a JSON array of left, top, width and height.
Box BoxOf(const Json::Value& rect) {
    return Box{rect[0].asInt(), rect[1].asInt(), rect[2].asInt(), rect[3].asInt()};
}

// Fixture owning a 2560x1600 Xvfb, an inspection file path and at most one running viewer.
class ScaledViewer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.ready()) << "Xvfb did not start";
        // The process id in the name keeps parallel test processes apart. Removing the file first
        // ensures reads see only this viewer's output.
        inspect_ =
            ::testing::TempDir() + "/skin-viewer-scale-" + std::to_string(getpid()) + ".json";
        std::remove(inspect_.c_str());
    }
    // A test that failed before Close still has a viewer running. It is killed with signal 9 and
    // reaped so the next test starts clean.
    void TearDown() override {
        if (viewer_) {
            viewer_->kill(9);
            viewer_->wait();
        }
        std::remove(inspect_.c_str());
    }

    // The desktop's resources, as a session loads them at login.
    void SetDesktopDpi(int dpi) {
        // -nocpp skips the C preprocessor, and -merge adds Xft.dpi to the server's resources. The
        // value stays on this Xvfb for later viewers in the same test.
        const ProcessResult r =
            RunProcess({"/usr/bin/xrdb", "-nocpp", "-merge"}, {{"DISPLAY", xvfb_.display()}},
                       std::chrono::seconds(20), "Xft.dpi: " + std::to_string(dpi) + "\n");
        ASSERT_EQ(r.exitStatus, 0) << "xrdb: " << r.err;
    }

    // The three scale variables are listed as nullopt unless extra gives them a value. The helper
    // waits for MainWnd's init notification before it returns.
    void StartViewer(Env extra, std::vector<std::string> args = {}) {
        Env env{{"DISPLAY", xvfb_.display()},    {"QUIBEX_UI_BACKEND", "x11"},
                {"QUIBEX_UI_INSPECT", inspect_}, {"QUIBEX_SCALE", std::nullopt},
                {"GDK_SCALE", std::nullopt},     {"GDK_DPI_SCALE", std::nullopt}};
        for (const auto& [name, value] : extra) {
            env[name] = value;
        }
        std::vector<std::string> argv{BuiltProgram("tools/skin-viewer/skin-viewer"), "--builtin",
                                      "MainWnd.xml"};
        argv.insert(argv.end(), args.begin(), args.end());
        viewer_ = std::make_unique<BackgroundProcess>(argv, env);
        ASSERT_TRUE(viewer_->waitForOutput("notify windowinit winCtn 0 0")) << viewer_->output();
    }

    // Reads the whole file again on each call, so polling loops see its latest contents.
    Json::Value Inspection() {
        std::ifstream in(inspect_);
        std::stringstream text;
        text << in.rdbuf();
        return quibex::test::ParseJson(text.str());
    }

    // The named control once laid out.
    Box Control(const std::string& name) {
        // Polls every 20 ms for up to ten seconds. A control counts only once its rect has a
        // positive width. On timeout it records a failure and returns an empty Box.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const Json::Value doc = Inspection();
            for (const Json::Value& window : doc["windows"]) {
                for (const Json::Value& control : window["controls"]) {
                    if (control["name"].asString() == name && control["rect"][2].asInt() > 0) {
                        return BoxOf(control["rect"]);
                    }
                }
            }
            usleep(20000);
        }
        ADD_FAILURE() << "no control " << name << " in the inspection file";
        return Box{};
    }

    // Rect of the first window in the file, read once without waiting.
    Box Window() { return BoxOf(Inspection()["windows"][0]["rect"]); }

    // The window's place once it is at (left, top), or when the time is up.
    Box WindowReaching(int left, int top) {
        // Polls for at most three seconds and returns the last place read. A window that never
        // arrives therefore shows up as a wrong offset in the caller's checks.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        Box now = Window();
        while ((now.left != left || now.top != top) &&
               std::chrono::steady_clock::now() < deadline) {
            usleep(20000);
            now = Window();
        }
        return now;
    }

    void Xdo(const std::vector<std::string>& args) {
        const ProcessResult r = xvfb_.Xdo(args);
        ASSERT_EQ(r.exitStatus, 0) << "xdotool failed: " << r.err;
    }
    void MoveTo(int x, int y) {
        ASSERT_TRUE(xvfb_.MovePointer(x, y)) << "the pointer did not reach " << x << "," << y;
    }

    // Captures the whole root window with import into a PNG named after name and loads it. A
    // second call with the same name overwrites the file.
    ui::Surface Screen(const std::string& name) {
        const std::string shot = ::testing::TempDir() + "/" + name + ".png";
        const ProcessResult r = RunProcess({"/usr/bin/import", "-window", "root", shot},
                                           {{"DISPLAY", xvfb_.display()}});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        return ui::Surface::loadPng(shot);
    }

    // Alt+F4 must make the viewer exit with 0 within ten seconds. Resetting viewer_ afterwards
    // keeps TearDown from killing it again.
    void Close() {
        Xdo({"key", "alt+F4"});
        EXPECT_EQ(viewer_->wait(std::chrono::seconds(10)), 0) << viewer_->output();
        viewer_.reset();
    }

    // 2560x1600 leaves room for the 1200x800 window at scale 2 along with its shadow.
    XvfbServer xvfb_{"2560x1600x24"};
    std::string inspect_;
    std::unique_ptr<BackgroundProcess> viewer_;
};

// xftDpi 0 skips xrdb, env is added to the viewer's environment, scale is the expected result, and
// why labels the trace.
struct SourceCase {
    int xftDpi;  // 0: the desktop sets none
    Env env;
    double scale;
    const char* why;
};

TEST_F(ScaledViewer, TheScaleComesFromQuibexScaleThenGdkThenXftDpi) {
    // Order matters: Xft.dpi stays merged on the shared server between iterations, so the case
    // with nothing set must run first, and later cases override the value. Xft.dpi 144 and 192
    // give 144/96 = 1.5 and 192/96 = 2, and the GDK case expects 2 × 0.625 = 1.25.
    const SourceCase cases[] = {
        {0, {}, 1.0, "nothing set"},
        {144, {}, 1.5, "Xft.dpi 144"},
        {144, {{"QUIBEX_SCALE", "2"}}, 2.0, "QUIBEX_SCALE over Xft.dpi"},
        {144, {{"GDK_SCALE", "2"}, {"GDK_DPI_SCALE", "0.625"}}, 1.25, "GDK over Xft.dpi"},
        {192, {}, 2.0, "Xft.dpi 192"},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.xftDpi != 0) {
            SetDesktopDpi(c.xftDpi);
        }
        StartViewer(c.env);
        // Read right after the init notification; the scale must already be in the file.
        const Json::Value doc = Inspection();
        EXPECT_DOUBLE_EQ(doc["scale"].asDouble(), c.scale);
        const Box window = Window();
        // That is 900x600 at 1.5, 750x500 at 1.25 and 1200x800 at 2.
        EXPECT_EQ(window.width, Scaled(kLogicalWidth, c.scale));
        EXPECT_EQ(window.height, Scaled(kLogicalHeight, c.scale));
        // xdotool finds this process's visible window titled exactly MainWnd and prints its
        // geometry. This checks the X window itself, not only the inspection file.
        const ProcessResult geometry =
            xvfb_.Xdo({"search", "--onlyvisible", "--pid", std::to_string(viewer_->pid()), "--name",
                       "^MainWnd$", "getwindowgeometry"});
        EXPECT_NE(geometry.out.find("Geometry: " + std::to_string(window.width) + "x" +
                                    std::to_string(window.height)),
                  std::string::npos)
            << geometry.out;
        // Every case needs a fresh viewer so that its environment and the desktop DPI take effect.
        Close();
    }
}

// small and big are the size labels xprop prints for images in _NET_WM_ICON.
struct IconCase {
    const char* scale;
    const char* small;
    const char* big;
};

TEST_F(ScaledViewer, TheWindowIconIsOfferedAtTheScaledSizes) {
    // The 16 and 32 pixel icons at scale 1 must double to 32 and 64 at scale 2.
    const IconCase cases[] = {{"1", "Icon (16 x 16)", "Icon (32 x 32)"},
                              {"2", "Icon (32 x 32)", "Icon (64 x 64)"}};
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.scale);
        StartViewer({{"QUIBEX_SCALE", c.scale}});
        const ProcessResult found =
            xvfb_.Xdo({"search", "--onlyvisible", "--pid", std::to_string(viewer_->pid()), "--name",
                       "^MainWnd$"});
        ASSERT_EQ(found.exitStatus, 0) << found.err;
        // xdotool prints one window id per line; the first one is used.
        const std::string window = found.out.substr(0, found.out.find('\n'));
        // Both sizes must appear among the images in the property. Only the first 200 characters
        // go into a failure message, because the output can be long.
        const ProcessResult icons = RunProcess({"/usr/bin/xprop", "-id", window, "_NET_WM_ICON"},
                                               {{"DISPLAY", xvfb_.display()}});
        ASSERT_EQ(icons.exitStatus, 0) << icons.err;
        EXPECT_NE(icons.out.find(c.small), std::string::npos) << icons.out.substr(0, 200);
        EXPECT_NE(icons.out.find(c.big), std::string::npos) << icons.out.substr(0, 200);
        Close();
    }
}

struct HitCase {
    const char* how;  // "dpi" or "env"
    double scale;
};

// One scale reached through Xft.dpi and one through QUIBEX_SCALE, so every check below runs over
// both routes.
const HitCase kHitCases[] = {{"dpi", 1.5}, {"env", 2.0}};

class ScaledViewerAt : public ScaledViewer {
protected:
    // For dpi, Xft.dpi is set to 96 × scale (144 for 1.5) before the start. For env,
    // std::to_string writes 2.000000. In both cases the file's scale must match before the test
    // goes on.
    void StartAt(const HitCase& c, std::vector<std::string> args = {}) {
        if (std::string(c.how) == "dpi") {
            SetDesktopDpi(Scaled(96, c.scale));
            StartViewer({}, args);
        } else {
            StartViewer({{"QUIBEX_SCALE", std::to_string(c.scale)}}, args);
        }
        ASSERT_DOUBLE_EQ(Inspection()["scale"].asDouble(), c.scale);
    }
};

TEST_F(ScaledViewerAt, ButtonsAreHitExactlyOnTheirDevicePixels) {
    for (const HitCase& c : kHitCases) {
        SCOPED_TRACE(c.scale);
        StartAt(c);
        const Box close = Control("closebtn");
        // The close button is 24 logical pixels wide: 36 at 1.5 and 48 at 2. right() - 1 is its
        // last device column and right() is the first column outside, so hit tests must work in
        // device pixels.
        EXPECT_EQ(close.width, Scaled(24, c.scale));
        // Inside at the last column, outside one pixel further.
        MoveTo(close.right() - 1, close.top + close.height / 2);
        EXPECT_TRUE(viewer_->waitForOutput("notify mouseenter closebtn 0 0")) << viewer_->output();
        MoveTo(close.right(), close.top + close.height / 2);
        EXPECT_TRUE(viewer_->waitForOutput("notify mouseleave closebtn 0 0")) << viewer_->output();
        // The install button is entered at its bottom-left device pixel and then clicked there.
        const Box install = Control("defaultInstallBtn");
        EXPECT_EQ(install.width, Scaled(200, c.scale));
        MoveTo(install.left, install.bottom() - 1);
        EXPECT_TRUE(viewer_->waitForOutput("notify mouseenter defaultInstallBtn 0 0"))
            << viewer_->output();
        Xdo({"click", "1"});
        EXPECT_TRUE(viewer_->waitForOutput("notify click defaultInstallBtn 0 0"))
            << viewer_->output();
        Close();
    }
}

// A drag that starts just below the scaled band must not move the window. One that starts in the
// band's last row must move the window by exactly the pointer's travel.
TEST_F(ScaledViewerAt, TheCaptionBandIsScaledToo) {
    for (const HitCase& c : kHitCases) {
        SCOPED_TRACE(c.scale);
        StartAt(c);
        const Box before = Window();
        // 35 logical rows are 53 device rows at 1.5 (52.5 rounded up) and 70 at 2.
        const int band = Scaled(kLogicalCaption, c.scale);
        // Just below the band the page does not drag the window.
        MoveTo(before.left + 60, before.top + band + 2);
        Xdo({"mousedown", "1"});
        MoveTo(before.left + 160, before.top + band + 52);
        Xdo({"mouseup", "1"});
        // With no movement to wait for, a fixed pause lets any drag take effect before the place
        // is read.
        usleep(300000);
        const Box still = Window();
        EXPECT_EQ(still.left, before.left);
        EXPECT_EQ(still.top, before.top);
        // In the band's last row it does.
        MoveTo(before.left + 60, before.top + band - 1);
        Xdo({"mousedown", "1"});
        // From the press at (60, band − 1) to (161, band + 50), the pointer travels 101 right and
        // 51 down, which the window must follow.
        MoveTo(before.left + 160, before.top + band + 49);
        MoveTo(before.left + 161, before.top + band + 50);
        Xdo({"mouseup", "1"});
        const Box moved = WindowReaching(before.left + 101, before.top + 51);
        EXPECT_EQ(moved.left - before.left, 101);
        EXPECT_EQ(moved.top - before.top, 51);
        Close();
    }
}

TEST_F(ScaledViewerAt, TheShadowReachesScaleTimesAsFar) {
    // xcompmgr is started first and lives for the whole test, so each viewer gets a composited
    // shadow.
    BackgroundProcess compositor({"/usr/bin/xcompmgr"}, {{"DISPLAY", xvfb_.display()}});
    ASSERT_TRUE(WaitForCompositor(xvfb_.display())) << "xcompmgr did not start";
    for (const HitCase& c : kHitCases) {
        SCOPED_TRACE(c.scale);
        StartAt(c);
        // Parks the pointer away from the window and pauses so the screen settles before the
        // capture.
        MoveTo(5, 5);
        usleep(300000);
        const Box window = Window();
        const ui::Surface screen = Screen("scaled-shadow");
        const int middle = window.top + window.height / 2;
        // The low byte of a pixel on the window's middle row, named blue here.
        const auto blue = [&screen, middle](int x) { return screen.pixel(x, middle) & 0xFF; };
        // Sixty pixels right of the window is taken as the undisturbed background.
        const std::uint32_t background = blue(window.right() + 60);
        // The skin's shadow: size 6, offset 1, so it ends 7 logical pixels out.
        const int reach = Scaled(7, c.scale);
        EXPECT_LT(blue(window.right() + 1), background);
        EXPECT_LT(blue(window.right() + reach - 3), background)
            << "the shadow reaches " << reach << " device pixels";
        EXPECT_EQ(blue(window.right() + reach + 4), background);
        Close();
    }
}

TEST_F(ScaledViewerAt, TheNativeEditSitsInItsControlWithTheScaledFont) {
    for (const HitCase& c : kHitCases) {
        SCOPED_TRACE(c.scale);
        // Page 1 of mainTabLt is selected at start so that installDirEdit is shown.
        StartAt(c, {"--select", "mainTabLt=1"});
        const Box edit = Control("installDirEdit");
        // 34 logical pixels of height are 51 at 1.5 and 68 at 2.
        EXPECT_EQ(edit.height, Scaled(34, c.scale));
        MoveTo(edit.left + edit.width / 2, edit.top + edit.height / 2);
        Xdo({"click", "1"});
        // Keys are paced 30 ms apart. The textchanged notification confirms that the edit received
        // them.
        Xdo({"type", "--delay", "30", "IIII"});
        ASSERT_TRUE(viewer_->waitForOutput("notify textchanged installDirEdit"))
            << viewer_->output();
        MoveTo(5, 5);
        usleep(300000);
        const ui::Surface screen = Screen("scaled-edit");
        // The typed text (dark on the light field) inside the edit: it starts
        // after the scaled text padding, and the first letter's stem (the
        // caret, as tall as the font, stands after the text) is as tall as
        // capitals of the scaled 14-pixel font, centred in the field.
        int left = edit.right();
        // Scans columns from left to right, skipping a 2-pixel border, for the first one holding a
        // dark pixel (low byte under 0x80). left stays at right() if none is found.
        for (int x = edit.left + 2; x < edit.right() - 2 && left == edit.right(); ++x) {
            for (int y = edit.top + 2; y < edit.bottom() - 2; ++y) {
                if ((screen.pixel(x, y) & 0xFF) < 0x80) {
                    left = x;
                    break;
                }
            }
        }
        ASSERT_LT(left, edit.right()) << "no text in the edit";
        int top = edit.bottom();
        int bottom = edit.top;
        // Across the first stroke's width, which is Scaled(2) (3 pixels at 1.5, 4 at 2), the
        // topmost and lowest dark rows give the stem's height.
        for (int x = left; x < left + Scaled(2, c.scale); ++x) {
            for (int y = edit.top + 2; y < edit.bottom() - 2; ++y) {
                if ((screen.pixel(x, y) & 0xFF) < 0x80) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
            }
        }
        // A padding of 10 is 15 pixels at 1.5 and 20 at 2; one pixel less is accepted.
        EXPECT_GE(left - edit.left, Scaled(10, c.scale) - 1) << "text padding 10 at the scale";
        // The stem may be 8 to 14 scaled pixels tall: 12 to 21 at 1.5, 16 to 28 at 2.
        EXPECT_GE(bottom - top, Scaled(8, c.scale)) << "capitals of a 14-pixel font";
        EXPECT_LE(bottom - top, Scaled(14, c.scale));
        // The stem's midpoint may stray from the field's midpoint by 2 × scale: 3 pixels at 1.5, 4
        // at 2.
        EXPECT_NEAR((top + bottom) / 2.0, edit.top + edit.height / 2.0, 2 * c.scale)
            << "centred in the field";
        Close();
    }
}

// No X server is used: the headless backend takes its screen size and QUIBEX_SCALE from the
// environment.
TEST(ScaledHeadlessViewer, TheHeadlessScreenStaysInDevicePixels) {
    // A 1400x900 device-pixel screen holds the 1200x800 window of 2x centred.
    const std::string inspect =
        ::testing::TempDir() + "/skin-viewer-headless-" + std::to_string(getpid()) + ".json";
    std::remove(inspect.c_str());
    BackgroundProcess viewer(
        {BuiltProgram("tools/skin-viewer/skin-viewer"), "--builtin", "MainWnd.xml"},
        Env{{"QUIBEX_UI_BACKEND", "headless"},
            {"QUIBEX_HEADLESS_SCREEN", "1400x900"},
            {"QUIBEX_SCALE", "2"},
            {"QUIBEX_UI_INSPECT", inspect}});
    ASSERT_TRUE(viewer.waitForOutput("notify windowinit winCtn 0 0")) << viewer.output();
    // The file is written before the window is placed too: wait for the place.
    Json::Value doc;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls for up to ten seconds until the window's left is 100. After the deadline, the last
    // read is checked as it stands.
    do {
        std::ifstream in(inspect);
        std::stringstream text;
        text << in.rdbuf();
        doc = quibex::test::ParseJson(text.str());
        if (BoxOf(doc["windows"][0]["rect"]).left == 100) {
            break;
        }
        usleep(20000);
    } while (std::chrono::steady_clock::now() < deadline);
    EXPECT_DOUBLE_EQ(doc["scale"].asDouble(), 2.0);
    const Box window = BoxOf(doc["windows"][0]["rect"]);
    // (1400 − 1200) / 2 = 100 and (900 − 800) / 2 = 50, so the window is centred in device pixels.
    EXPECT_EQ(window.width, 1200);
    EXPECT_EQ(window.height, 800);
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.top, 50);
    // The viewer is killed rather than closed, then reaped before the file is removed.
    viewer.kill(9);
    viewer.wait();
    std::remove(inspect.c_str());
}

}  // namespace
