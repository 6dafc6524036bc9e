#pragma once
// An X server of the test's own: an Xvfb on the first free display number
// from 90 upward (never :0), 1280x800, killed when the object ends; and
// xdotool run against it. For end-to-end tests of programs on a real X
// server (labels e2e; needs the xvfb and xdotool packages).

#include <memory>
#include <string>
#include <vector>

#include "ProcessRunner.h"

namespace quibex::test {

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool ready() const { return ready_; }
    const std::string& display() const { return display_; }

    // Runs xdotool with `args` on this display; its result.
    ProcessResult Xdo(const std::vector<std::string>& args) const;

private:
    std::string display_;
    std::unique_ptr<BackgroundProcess> server_;
    bool ready_ = false;
};

}  // namespace quibex::test
