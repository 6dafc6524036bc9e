#pragma once
// An X server of the test's own: an Xvfb on the first free display number
// from 90 upward (never a display someone else uses), ready once it answers
// a connection; stopped when the object goes.
#include <memory>
#include <string>

namespace quibex::test {

class BackgroundProcess;

class XvfbServer {
public:
    explicit XvfbServer(const std::string& screen = "1280x800x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool ready() const { return ready_; }
    // ":<n>", for DISPLAY.
    const std::string& display() const { return display_; }

private:
    std::string display_;
    std::unique_ptr<BackgroundProcess> server_;
    bool ready_ = false;
};

}  // namespace quibex::test
