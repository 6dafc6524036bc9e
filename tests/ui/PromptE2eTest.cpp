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

TEST_F(PromptE2e, EscapeAndReturnDoNothingAndAltF4IsCancel) {
    Open({"MessageBox2Wnd.xml", "无效路径", "温馨提示"});
    Xdo({"key", "Escape", "Return"});
    EXPECT_FALSE(probe_->waitForOutput("result ", std::chrono::milliseconds(600)))
        << "Escape or Return closed the prompt";
    Xdo({"key", "alt+F4"});
    EXPECT_EQ(Result(), "result 1 owner enabled 1");
}

}  // namespace
}  // namespace quibex::test
