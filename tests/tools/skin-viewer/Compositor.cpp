/*
 * Polls an X display every 20 ms, for up to ten seconds, until some client owns the _NET_WM_CM_S0
 * selection, which compositing managers claim for screen 0.
 */
#include "Compositor.h"

#include <unistd.h>

#include <X11/Xlib.h>

#include <chrono>

namespace {

bool CompositorRuns(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) {
        return false;
    }
    const bool owned = XGetSelectionOwner(d, XInternAtom(d, "_NET_WM_CM_S0", False)) != 0;
    XCloseDisplay(d);
    return owned;
}

}  // namespace

bool WaitForCompositor(const std::string& display) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!CompositorRuns(display) && std::chrono::steady_clock::now() < deadline) {
        usleep(20000);
    }
    // One last check after the loop, so a compositor that appears right at the deadline still
    // counts.
    return CompositorRuns(display);
}
