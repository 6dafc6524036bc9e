#pragma once
// An X server of the test's own: an Xvfb on the first free display number
// from 90 upward (never a display someone else uses), ready once it answers
// a connection; stopped when the object goes. `Xdo` runs xdotool on it.
// For end-to-end tests of programs on a real X server (label e2e; needs the
// xvfb, xdotool and imagemagick packages).
#include <chrono>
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
    // The visible windows of process `pid` whose name matches `title` (an
    // ECMAScript regular expression over the UTF-8 name), as xdotool prints
    // their ids. xdotool's own "search --pid --name" is an "or" of both
    // conditions, and its name match misses names outside ASCII.
    std::vector<std::string> WindowsNamed(int pid, const std::string& title) const;
    // The first of them, waiting until there is one; empty when none came
    // within `limit`.
    std::string WaitForWindowNamed(
        int pid, const std::string& title,
        std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Gives the X input focus to `window` (an id as xdotool prints it) and
    // waits until the server reports it there; false when it is not there
    // within `limit`. xdotool's "windowfocus --sync" asks once and then polls
    // for 15 s: a request that came before the window was viewable was lost,
    // so this asks again on every look.
    bool FocusWindow(const std::string& window,
                     std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    // Moves the pointer to `x`,`y` and waits until it is there. "mousemove
    // --sync" waits for the pointer to leave where it was, which takes its
    // whole 15 s when it already stood at `x`,`y`.
    bool MovePointer(int x, int y,
                     std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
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
