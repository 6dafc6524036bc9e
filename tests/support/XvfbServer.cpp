#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace quibex::test {

namespace {

namespace fs = std::filesystem;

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

XvfbServer::XvfbServer() {
    for (int n = 90; n < 140; ++n) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
            fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
            continue;
        }
        display_ = ":" + std::to_string(n);
        // -noreset: the server would otherwise restart when its last client
        // leaves, refusing whoever connects in that moment.
        server_ = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{"/usr/bin/Xvfb", display_, "-screen", "0", "1280x800x24",
                                     "-nolisten", "tcp", "-br", "-noreset"});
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

ProcessResult XvfbServer::Xdo(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, {{"DISPLAY", display_}}, std::chrono::seconds(20));
}

}  // namespace quibex::test
