#include "XvfbServer.h"

// Xlib last: its macros (None, Bool) would rewrite the names above.
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace quibex::test {

namespace fs = std::filesystem;

namespace {

constexpr int kFirstDisplay = 90;
constexpr int kLastDisplay = 140;

int LockOwner(int n) {
    FILE* f = std::fopen(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), "r");
    int pid = -1;
    if (f != nullptr) {
        if (std::fscanf(f, "%d", &pid) != 1) {
            pid = -1;
        }
        std::fclose(f);
    }
    return pid;
}

}  // namespace

XvfbServer::XvfbServer(const std::string& screen) {
    for (int n = kFirstDisplay; n < kLastDisplay; ++n) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
            fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
            continue;
        }
        display_ = ":" + std::to_string(n);
        server_ = std::make_unique<BackgroundProcess>(std::vector<std::string>{
            "/usr/bin/Xvfb", display_, "-screen", "0", screen, "-nolisten", "tcp", "-br"});
        for (int i = 0; i < 200; ++i) {
            if (server_->wait(std::chrono::milliseconds(0)) >= 0) {
                break;  // another server took this number first
            }
            // Ours when the lock file names our process; the socket exists a
            // moment before the server answers.
            if (LockOwner(n) == server_->pid()) {
                if (Display* d = XOpenDisplay(display_.c_str())) {
                    XCloseDisplay(d);
                    ready_ = true;
                    return;
                }
            }
            usleep(50000);
        }
        server_.reset();
    }
}

XvfbServer::~XvfbServer() {
    if (server_) {
        server_->kill(SIGTERM);
        server_->wait(std::chrono::seconds(5));
    }
}

ProcessResult XvfbServer::Xdotool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProcess(argv, {{"DISPLAY", display_}}, std::chrono::seconds(20));
}

bool XvfbServer::Click(int x, int y) const {
    return Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"})
               .exitStatus == 0;
}

bool XvfbServer::Screenshot(const fs::path& png) const {
    return RunProcess({"import", "-window", "root", png.string()}, {{"DISPLAY", display_}},
                      std::chrono::seconds(20))
               .exitStatus == 0;
}

}  // namespace quibex::test
