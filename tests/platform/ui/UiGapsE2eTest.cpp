// The process-level services on a real X server (an Xvfb of the test's
// own): the message box waits for its answer, the icon reaches the window
// manager as _NET_WM_ICON at 16 and 32 pixels, and without a compositing
// manager layered windows are reported unavailable.

#include <gtest/gtest.h>

#include <string>

#include "ProcessRunner.h"
#include "XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using quibex::test::BackgroundProcess;
using quibex::test::BuiltProgram;
using quibex::test::ProcessResult;
using quibex::test::RunProcess;
using quibex::test::XvfbServer;

// Each test gets its own Xvfb server; SetUp stops the test at once if the server is not ready.
class UiGapsE2eTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(xvfb_.ready()) << "Xvfb did not start"; }

    std::unique_ptr<BackgroundProcess> StartChild(std::vector<std::string> args) {
        // Prepends the child program's path; the environment points DISPLAY at this test's server
        // and forces the x11 backend.
        args.insert(args.begin(), BuiltProgram("tests/platform/ui/ui-gaps-child"));
        return std::make_unique<BackgroundProcess>(
            args, std::map<std::string, std::optional<std::string>>{{"DISPLAY", xvfb_.display()},
                                                                    {"QUIBEX_UI_BACKEND", "x11"}});
    }

    // The X window whose name is exactly `name`, waiting until it is mapped.
    std::string WindowNamed(const std::string& name) {
        // The anchored pattern matches only the exact name, and --sync makes the search wait until
        // such a visible window exists.
        ProcessResult r =
            xvfb_.Xdo({"search", "--sync", "--onlyvisible", "--name", "^" + name + "$"});
        EXPECT_EQ(r.exitStatus, 0) << r.err << " on display " << xvfb_.display();
        // Keeps the first line of output, the window id; a failed search leaves an empty string,
        // which callers assert against.
        return r.out.substr(0, r.out.find('\n'));
    }

    XvfbServer xvfb_;
};

TEST_F(UiGapsE2eTest, TheMessageBoxWaitsUntilItIsAnswered) {
    auto child = StartChild({"messagebox", "加载资源文件失败", "SkinUI"});
    const std::string box = WindowNamed("SkinUI");
    ASSERT_FALSE(box.empty());
    // No "answer" within 300 ms shows that the box blocks the child until it is answered.
    EXPECT_FALSE(child->waitForOutput("answer", std::chrono::milliseconds(300)))
        << "no answer before the user gives one";
    // The box needs focus so the Return key reaches it; the child then prints "answer 1" and exits
    // with status 0.
    ASSERT_TRUE(xvfb_.FocusWindow(box)) << "the message box never got the focus";
    ProcessResult r = xvfb_.Xdo({"key", "Return"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(child->waitForOutput("answer 1")) << child->output();
    EXPECT_EQ(child->wait(std::chrono::seconds(10)), 0);
}

TEST_F(UiGapsE2eTest, TheIconReachesTheWindowManagerAtBothSizes) {
    auto child = StartChild({"icon", "145"});
    // Waiting for "icon 1" makes sure the child has set the icon before the property is read.
    ASSERT_TRUE(child->waitForOutput("icon 1")) << child->output();
    const std::string window = WindowNamed("icon");
    ASSERT_FALSE(window.empty());
    Display* display = XOpenDisplay(xvfb_.display().c_str());
    ASSERT_NE(display, nullptr);
    Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // Asks for up to 4096 CARDINAL items; Xlib hands back 32-bit format data as an array of long,
    // hence the cast below.
    ASSERT_EQ(XGetWindowProperty(display, std::stoul(window), icon, 0, 4096, False, XA_CARDINAL,
                                 &type, &format, &count, &remaining, &data),
              Success);
    ASSERT_NE(data, nullptr);
    const long* longs = reinterpret_cast<const long*>(data);
    // Width, height, pixels, for each size.
    ASSERT_EQ(count, 2u + 16u * 16u + 2u + 32u * 32u);
    EXPECT_EQ(longs[0], 16);
    EXPECT_EQ(longs[1], 16);
    // The second header starts right after the first icon: index 2 + 256 = 258 holds its width and
    // 259 its height.
    EXPECT_EQ(longs[2 + 256], 32);
    EXPECT_EQ(longs[3 + 256], 32);
    XFree(data);
    XCloseDisplay(display);
}

TEST_F(UiGapsE2eTest, WithoutACompositingManagerLayeredWindowsAreUnavailable) {
    // RunProcess waits for the child to finish; on an Xvfb without a compositing manager the child
    // must print "layered 0".
    ProcessResult r = RunProcess({BuiltProgram("tests/platform/ui/ui-gaps-child"), "layered"},
                                 {{"DISPLAY", xvfb_.display()}, {"QUIBEX_UI_BACKEND", "x11"}});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "layered 0\n");
}

}  // namespace
