#include "ScreenSize.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Machine.h"

namespace platform::detail {

namespace {

std::optional<ScreenSize> FromVariable() {
    const char* text = HostVariable("QUIBEX_SCREEN_SIZE");
    if (text == nullptr) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    char extra = 0;
    if (std::sscanf(text, "%dx%d%c", &width, &height, &extra) != 2 || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return ScreenSize{width, height};
}

// Asked once per display name: opening a display is slow.
ScreenSize FromDisplay(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, ScreenSize> known;
    std::lock_guard lock(mutex);
    auto found = known.find(name);
    if (found != known.end()) {
        return found->second;
    }
    ScreenSize size;
    if (Display* display = XOpenDisplay(name.c_str())) {
        const int screen = DefaultScreen(display);
        size = ScreenSize{DisplayWidth(display, screen), DisplayHeight(display, screen)};
        XCloseDisplay(display);
    }
    known.emplace(name, size);
    return size;
}

}  // namespace

ScreenSize PrimaryScreenSize() {
    if (auto configured = FromVariable()) {
        return *configured;
    }
    const char* display = HostVariable("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        return ScreenSize{};
    }
    return FromDisplay(display);
}

}  // namespace platform::detail
