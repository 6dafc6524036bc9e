/*
 * Finds the primary screen size from, in order: a size given in an environment variable, a size
 * recorded or measured earlier for the current DISPLAY name, or a measurement through libX11.
 * Measured sizes and sizes passed to NoteDisplaySize share one map per display name behind a
 * mutex. Entries are never removed, so each display is opened at most once per process.
 */
#include "ScreenSize.h"

#include <dlfcn.h>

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
    // Accepts exactly WIDTHxHEIGHT with positive numbers. "1280x720" passes, while "1280x720p"
    // scans three fields and "0x720" fails. A rejected value falls through to the display.
    if (std::sscanf(text, "%dx%d%c", &width, &height, &extra) != 2 || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return ScreenSize{width, height};
}

// The display's size through libX11 loaded when first asked: programs that
// never draw (the unattended mode, the installation flow) need no X11 library
// to start, and a machine without one simply has no screen to measure.
class X11Screen {
public:
    // Any library or symbol that fails to load leaves its pointer null, and Measure then returns
    // an empty size.
    X11Screen() {
        library_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr) {
            return;
        }
        open_ = reinterpret_cast<OpenDisplay>(dlsym(library_, "XOpenDisplay"));
        close_ = reinterpret_cast<CloseDisplay>(dlsym(library_, "XCloseDisplay"));
        screen_ = reinterpret_cast<DefaultScreen>(dlsym(library_, "XDefaultScreen"));
        width_ = reinterpret_cast<DisplayLength>(dlsym(library_, "XDisplayWidth"));
        height_ = reinterpret_cast<DisplayLength>(dlsym(library_, "XDisplayHeight"));
    }
    X11Screen(const X11Screen&) = delete;
    X11Screen& operator=(const X11Screen&) = delete;

    // Opens the named display, reads the default screen's size and closes the display again.
    ScreenSize Measure(const std::string& name) const {
        if (!open_ || !close_ || !screen_ || !width_ || !height_) {
            return {};
        }
        void* display = open_(name.c_str());
        if (display == nullptr) {
            return {};
        }
        const int screen = screen_(display);
        ScreenSize size{width_(display, screen), height_(display, screen)};
        close_(display);
        return size;
    }

private:
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using DefaultScreen = int (*)(void*);
    using DisplayLength = int (*)(void*, int);

    void* library_ = nullptr;  // kept loaded for the rest of the process
    OpenDisplay open_ = nullptr;
    CloseDisplay close_ = nullptr;
    DefaultScreen screen_ = nullptr;
    DisplayLength width_ = nullptr;
    DisplayLength height_ = nullptr;
};

struct KnownDisplays {
    std::mutex mutex;
    std::map<std::string, ScreenSize> sizes;
};

// Allocated once and never destroyed, so it stays usable for calls made while statics are being
// destroyed.
KnownDisplays& Known() {
    static auto* known = new KnownDisplays();
    return *known;
}

// Asked once per display name: opening a display is slow.
ScreenSize FromDisplay(const std::string& name) {
    KnownDisplays& displays = Known();
    // The lock is held while measuring, so two threads asking about a new display open it only
    // once. A failed measurement is cached too and is not retried.
    std::lock_guard lock(displays.mutex);
    auto& known = displays.sizes;
    auto found = known.find(name);
    if (found != known.end()) {
        return found->second;
    }
    // Created at the first measurement, so the library is loaded only when a display actually has
    // to be measured.
    static const X11Screen x11;
    const ScreenSize size = x11.Measure(name);
    known.emplace(name, size);
    return size;
}

}  // namespace

// Records a size for the current DISPLAY, replacing any cached one, so later calls return it
// without opening the display. Non-positive sizes and a missing DISPLAY are ignored.
void NoteDisplaySize(const ScreenSize& size) {
    const char* display = HostVariable("DISPLAY");
    if (display == nullptr || display[0] == '\0' || size.width <= 0 || size.height <= 0) {
        return;
    }
    KnownDisplays& displays = Known();
    std::lock_guard lock(displays.mutex);
    displays.sizes.insert_or_assign(display, size);
}

ScreenSize PrimaryScreenSize() {
    if (auto configured = FromVariable()) {
        return *configured;
    }
    const char* display = HostVariable("DISPLAY");
    // Without a DISPLAY there is no screen to measure, so the empty size is returned.
    if (display == nullptr || display[0] == '\0') {
        return ScreenSize{};
    }
    return FromDisplay(display);
}

}  // namespace platform::detail
