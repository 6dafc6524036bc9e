/*
 * Starts a private Xvfb and drives it for end-to-end tests. The constructor tries display numbers
 * in turn, skipping any with a socket or lock file. It takes a server as its own only when the
 * lock file holds that server's pid and a connection opens. The query helpers run xdotool through
 * Xdo and poll every 20 ms until the wanted state appears or a deadline passes. HasWindowManager
 * uses Xlib directly, with X errors ignored during its property reads.
 */
#include "XvfbServer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

#include "ProcessRunner.h"

// Xlib last: its macros (None, Bool) would rewrite the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

namespace quibex::test {
namespace {

namespace fs = std::filesystem;

// The loop stops before kLastDisplay, so the numbers tried are 90 to 139.
constexpr int kFirstDisplay = 90;
constexpr int kLastDisplay = 140;
// 200 looks, 50 ms apart, give each candidate server about 10 s to come up.
constexpr int kStartAttempts = 200;
constexpr useconds_t kStartPollUs = 50000;
// Between two looks at the focus or the pointer.
constexpr useconds_t kLookAgainUs = 20000;

// The pid written in display n's X lock file; -1 when the file is absent or does not start with a
// number.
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

// The window named by `window`'s _NET_SUPPORTING_WM_CHECK, or 0.
Window SupportingWmCheck(Display* display, Window window) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    // Asks for one 32-bit item of type XA_WINDOW at offset 0; no property, another type or any
    // count but one leaves 0.
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
        named = *reinterpret_cast<Window*>(data);
    }
    // Freed whenever Xlib returned a buffer, including one that failed the checks above.
    if (data != nullptr) {
        XFree(data);
    }
    return named;
}

// A check window can vanish between two requests; its error is an answer.
int IgnoreXError(Display*, XErrorEvent*) {
    // Returning 0 lets a failed request simply yield nothing, so SupportingWmCheck returns 0
    // instead of Xlib's default handler ending the process.
    return 0;
}

}  // namespace

XvfbServer::XvfbServer(const std::string& screen) {
    for (int n = kFirstDisplay; n < kLastDisplay; ++n) {
        // A socket or lock file marks the number as taken, even when it is stale.
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
            fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
            continue;
        }
        display_ = ":" + std::to_string(n);
        // -noreset: the server would otherwise restart when its last client
        // leaves, refusing whoever connects in that moment.
        server_ = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{"/usr/bin/Xvfb", display_, "-screen", "0", screen, "-nolisten",
                                     "tcp", "-br", "-noreset"});
        for (int i = 0; i < kStartAttempts; ++i) {
            // A zero timeout only polls. A non-negative status means this Xvfb has already exited.
            if (server_->wait(std::chrono::milliseconds(0)) >= 0) {
                break;  // another server took this number first
            }
            // Ours when the lock file names our process; the socket exists a
            // moment before the server answers.
            if (LockOwner(n) == server_->pid()) {
                // Only a connection that opens counts as ready; until then the loop keeps polling.
                if (Display* d = XOpenDisplay(display_.c_str())) {
                    XCloseDisplay(d);
                    ready_ = true;
                    return;
                }
            }
            usleep(kStartPollUs);
        }
        // Destroying the BackgroundProcess kills this attempt before the next number is tried.
        // When every number fails, ready_ stays false and server_ is empty.
        server_.reset();
    }
}

XvfbServer::~XvfbServer() {
    if (server_) {
        // SIGTERM first, with up to 5 s to exit; the member's destructor then kills whatever is
        // left.
        server_->kill(SIGTERM);
        server_->wait(std::chrono::seconds(5));
    }
}

ProcessResult XvfbServer::Xdo(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    // A UTF-8 locale of its own: window titles in any script convert and match.
    return RunProcess(argv, {{"DISPLAY", display_}, {"LC_ALL", "C.UTF-8"}},
                      std::chrono::seconds(20));
}

std::vector<std::string> XvfbServer::WindowsNamed(int pid, const std::string& title) const {
    const std::regex wanted(title);
    std::vector<std::string> named;
    // xdotool prints one id per line. A window that vanishes before its name is read fails
    // getwindowname and is skipped.
    std::istringstream ids(Xdo({"search", "--onlyvisible", "--pid", std::to_string(pid)}).out);
    for (std::string id; std::getline(ids, id);) {
        const ProcessResult name = Xdo({"getwindowname", id});
        if (name.exitStatus == 0 &&
            std::regex_search(name.out.substr(0, name.out.find('\n')), wanted)) {
            named.push_back(id);
        }
    }
    return named;
}

std::string XvfbServer::WaitForWindowNamed(int pid, const std::string& title,
                                           std::chrono::milliseconds limit) const {
    // The search runs at least once, even for a zero limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const std::vector<std::string> named = WindowsNamed(pid, title);
        if (!named.empty()) {
            return named.front();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return "";
        }
        usleep(kLookAgainUs);
    }
}

bool XvfbServer::FocusWindow(const std::string& window, std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The focus request is sent again on every pass. Success is the first line of
        // getwindowfocus equal to `window`, so the id must be written the way xdotool prints it.
        Xdo({"windowfocus", window});
        const ProcessResult focus = Xdo({"getwindowfocus"});
        if (focus.exitStatus == 0 && focus.out.substr(0, focus.out.find('\n')) == window) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        usleep(kLookAgainUs);
    }
}

bool XvfbServer::MovePointer(int x, int y, std::chrono::milliseconds limit) const {
    // `getmouselocation --shell` starts with X= and Y= lines; for 10,20 the output must begin with
    // "X=10\nY=20\n".
    const std::string wanted = "X=" + std::to_string(x) + "\nY=" + std::to_string(y) + "\n";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Unlike FocusWindow, the move is sent once and only the location is polled.
    Xdo({"mousemove", std::to_string(x), std::to_string(y)});
    for (;;) {
        const ProcessResult where = Xdo({"getmouselocation", "--shell"});
        if (where.exitStatus == 0 && where.out.rfind(wanted, 0) == 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        usleep(kLookAgainUs);
    }
}

bool XvfbServer::SaveScreenPng(const std::string& path) const {
    // Success rests only on import's exit status; the file itself is not checked.
    return RunProcess({"/usr/bin/import", "-display", display_, "-window", "root", path}, {},
                      std::chrono::seconds(30))
               .exitStatus == 0;
}

bool XvfbServer::HasWindowManager() const {
    Display* display = XOpenDisplay(display_.c_str());
    if (display == nullptr) {
        return false;
    }
    // The old handler comes back only after XSync, so errors from requests still in flight also
    // reach IgnoreXError.
    const auto previous = XSetErrorHandler(IgnoreXError);
    const Window check = SupportingWmCheck(display, DefaultRootWindow(display));
    // The check window must name itself. A property naming a vanished window, or one naming
    // another window, gives false.
    const bool managed = check != 0 && SupportingWmCheck(display, check) == check;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return managed;
}

}  // namespace quibex::test
