#pragma once
// An X server of the test's own: an Xvfb on the first free display number
// from 90 upward (never a display someone else uses), ready once it answers
// a connection; stopped when the object goes. `Xdo` runs xdotool on it.
// For end-to-end tests of programs on a real X server (label e2e; needs the
// xvfb, xdotool and imagemagick packages).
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
    // ":<n>", for DISPLAY.
    const std::string& display() const { return display_; }

    // Runs xdotool with `args` on this display; its result.
    ProcessResult Xdo(const std::vector<std::string>& args) const;
    // Saves the whole screen as a PNG at `path` (ImageMagick's import, as
    // the demo takes its screenshots); false when none could be taken.
    bool SaveScreenPng(const std::string& path) const;
    // A window manager runs on this display: the root window names a check
    // window that names itself (_NET_SUPPORTING_WM_CHECK), which an EWMH
    // manager sets once it manages the screen.
    bool HasWindowManager() const;

private:
    std::string display_;
    std::unique_ptr<BackgroundProcess> server_;
    bool ready_ = false;
};

}  // namespace quibex::test
