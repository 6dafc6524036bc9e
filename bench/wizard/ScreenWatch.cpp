#include "ScreenWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace quibex::bench {

namespace {
constexpr int kGridStep = 4;
}

ScreenWatch::ScreenWatch() : display_(XOpenDisplay(nullptr)) {
    if (display_ != nullptr) {
        width_ = DisplayWidth(display_, DefaultScreen(display_));
        height_ = DisplayHeight(display_, DefaultScreen(display_));
    }
}

ScreenWatch::~ScreenWatch() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

long ScreenWatch::DrawnSamples() {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width_),
                  static_cast<unsigned>(height_), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return 0;
    }
    long drawn = 0;
    for (int y = 0; y < height_; y += kGridStep) {
        for (int x = 0; x < width_; x += kGridStep) {
            if ((XGetPixel(image, x, y) & 0xFFFFFFu) != 0) {
                ++drawn;
            }
        }
    }
    XDestroyImage(image);
    return drawn;
}

double ScreenWatch::TimeToFirstPaint(std::chrono::steady_clock::time_point since,
                                     std::chrono::milliseconds settle,
                                     std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<Clock::time_point, long>> seen;
    long steady = 0;
    Clock::time_point steadySince = since;
    while (Clock::now() - since < limit) {
        const long drawn = DrawnSamples();
        const Clock::time_point now = Clock::now();
        seen.emplace_back(now, drawn);
        if (drawn == 0 || std::abs(drawn - steady) * 50 > steady) {
            steady = drawn;
            steadySince = now;
        } else if (now - steadySince >= settle) {
            for (const auto& [when, samples] : seen) {
                if (samples * 10 >= steady * 9) {
                    return std::chrono::duration<double>(when - since).count();
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1.0;
}

bool ScreenWatch::WaitForEmpty(std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < limit) {
        if (DrawnSamples() == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace quibex::bench
