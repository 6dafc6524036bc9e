#pragma once
// An X server of the test's own: Xvfb on the first free display number from
// 90 upward, killed when the object goes. Programs under test get its
// `display()` as DISPLAY; xdotool clicks and types into it, ImageMagick's
// `import` takes screenshots of it.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProcessRunner.h"

namespace quibex::test {

class XvfbServer {
public:
    explicit XvfbServer(const std::string& screen = "1280x800x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool ready() const { return ready_; }
    const std::string& display() const { return display_; }

    // xdotool with this display; its result.
    ProcessResult Xdotool(const std::vector<std::string>& arguments) const;
    // Left click at a screen point.
    bool Click(int x, int y) const;
    // The whole screen as a PNG.
    bool Screenshot(const std::filesystem::path& png) const;

private:
    std::string display_;
    std::unique_ptr<BackgroundProcess> server_;
    bool ready_ = false;
};

}  // namespace quibex::test
