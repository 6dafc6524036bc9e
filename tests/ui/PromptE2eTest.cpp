// The prompts on a real X server: prompt-probe shows one over its owner
// under an Xvfb of the test's own, and xdotool answers it with the mouse
// and the keyboard as a person would.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProcessRunner.h"
#include "XvfbServer.h"

namespace quibex::test {
namespace {

struct Place {
    int x = -1;
    int y = -1;
};

class PromptE2e : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(xvfb_.ready()) << "Xvfb did not start"; }

    // Starts the probe and waits until it says where the prompt is.
    void Open(const std::vector<std::string>& args) {
        std::vector<std::string> argv{BuiltProgram("tests/ui/prompt-probe")};
        argv.insert(argv.end(), args.begin(), args.end());
        probe_ = std::make_unique<BackgroundProcess>(
            argv, std::map<std::string, std::optional<std::string>>{{"DISPLAY", xvfb_.display()},
                                                                    {"QUIBEX_UI_BACKEND", "x11"}});
        ASSERT_TRUE(probe_->waitForOutput("control closebtn")) << probe_->output();
        probe_->waitForOutput("\n", std::chrono::milliseconds(200));
    }

    Place Where(const std::string& control) const {
        Place p;
        const std::string key = "control " + control + " ";
        const auto at = probe_->output().find(key);
        if (at != std::string::npos) {
            std::sscanf(probe_->output().c_str() + at + key.size(), "%d,%d", &p.x, &p.y);
        }
        return p;
    }

    void Xdo(const std::vector<std::string>& args) {
        const ProcessResult r = xvfb_.Xdo(args);
        ASSERT_EQ(r.exitStatus, 0) << "xdotool failed: " << r.err;
    }

    // Keys go to the window with the X input focus: the prompt is given it first.
    void KeysToPrompt(const std::vector<std::string>& keys) {
        const std::string prompt = xvfb_.WaitForWindowNamed(probe_->pid(), "^消息框$");
        ASSERT_FALSE(prompt.empty()) << "no prompt on the screen";
        ASSERT_TRUE(xvfb_.FocusWindow(prompt)) << "the prompt never got the focus";
        std::vector<std::string> args{"key", "--delay", "50"};
        args.insert(args.end(), keys.begin(), keys.end());
        Xdo(args);
    }

    void ClickOn(const std::string& control) {
        const Place p = Where(control);
        ASSERT_GE(p.x, 0) << "no " << control << " in " << probe_->output();
        Xdo({"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"});
    }

    // The result line, once the probe has ended.
    std::string Result() {
        probe_->waitForOutput("result ");
        EXPECT_EQ(probe_->wait(std::chrono::seconds(10)), 0) << probe_->output();
        const auto at = probe_->output().find("result ");
        return at == std::string::npos
                   ? "no result"
                   : probe_->output().substr(at, probe_->output().find('\n', at) - at);
    }

    XvfbServer xvfb_;
    std::unique_ptr<BackgroundProcess> probe_;
};

TEST_F(PromptE2e, ButtonsAnswerByMouse) {
    struct Case {
        const char* markup;
        const char* button;
        const char* result;
    };
    const Case kCases[] = {
        {"ExitTipWnd.xml", "okBtn", "result 0 owner enabled 1"},
        {"NetworkTipWnd.xml", "cancelBtn", "result 1 owner enabled 1"},
        {"InstalledPathTipWnd.xml", "closebtn", "result 2 owner enabled 1"},
    };
    for (const Case& c : kCases) {
        Open({c.markup});
        EXPECT_NE(
            probe_->output().find(std::string("prompt ") +
                                  std::string(c.markup).substr(0, std::string(c.markup).find('.'))),
            std::string::npos)
            << probe_->output();
        ClickOn(c.button);
        EXPECT_EQ(Result(), c.result) << c.markup << " " << c.button;
    }
}

TEST_F(PromptE2e, KeysAnswerAsDesktopsDo) {
    // Escape and Alt+F4 answer as the close button (2), never as a choice;
    // Return answers with the focused main button (okBtn, else closebtn).
    struct Case {
        std::vector<std::string> prompt;
        const char* key;
        const char* result;
    };
    const Case kCases[] = {
        {{"MessageBox1Wnd.xml", "安装程序检测到Quibex\r\n正在运行", "温馨提示"},
         "Escape",
         "result 2 owner enabled 1"},
        {{"MessageBox2Wnd.xml", "无效路径", "温馨提示"}, "alt+F4", "result 2 owner enabled 1"},
        {{"MessageBox2Wnd.xml", "无效路径", "温馨提示"}, "Return", "result 2 owner enabled 1"},
        {{"InstalledPathTipWnd.xml"}, "Escape", "result 2 owner enabled 1"},
        {{"InstalledPathTipWnd.xml"}, "alt+F4", "result 2 owner enabled 1"},
        {{"NetworkTipWnd.xml"}, "Escape", "result 2 owner enabled 1"},
        {{"NetworkTipWnd.xml"}, "alt+F4", "result 2 owner enabled 1"},
        {{"ExitTipWnd.xml"}, "Escape", "result 2 owner enabled 1"},
        {{"ExitTipWnd.xml"}, "alt+F4", "result 2 owner enabled 1"},
        {{"ExitTipWnd.xml"}, "Return", "result 0 owner enabled 1"},
        {{"InstalledPathTipWnd.xml"}, "Return", "result 0 owner enabled 1"},
    };
    for (const Case& c : kCases) {
        Open(c.prompt);
        KeysToPrompt({c.key});
        EXPECT_EQ(Result(), c.result) << c.prompt.front() << " " << c.key;
    }
}

TEST_F(PromptE2e, TabMovesTheFocusAndSpaceAnswersWithIt) {
    // 否 follows 是 on ExitTipWnd; the close button comes first.
    Open({"ExitTipWnd.xml"});
    KeysToPrompt({"Tab", "space"});
    EXPECT_EQ(Result(), "result 1 owner enabled 1");
}

}  // namespace
}  // namespace quibex::test
