#pragma once
// Watches the screen of the X display in DISPLAY: how much of it is drawn
// (not the empty black background of Xvfb -br). Used to time a window's
// first paint the same way for every program.

#include <chrono>

struct _XDisplay;

namespace quibex::bench {

class ScreenWatch {
public:
    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool ok() const { return display_ != nullptr; }
    // Drawn pixels of a grid over the whole screen (every 4th pixel each way).
    long DrawnSamples();
    // Watches the screen until its drawing has settled (unchanged by more than
    // 2 % for `settle`); the seconds from `since` to the first moment 90 % of
    // that settled drawing was there, or a negative number when nothing
    // settled within `limit`.
    double TimeToFirstPaint(std::chrono::steady_clock::time_point since,
                            std::chrono::milliseconds settle, std::chrono::milliseconds limit);
    // Waits until the screen is empty again.
    bool WaitForEmpty(std::chrono::milliseconds limit);

private:
    _XDisplay* display_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace quibex::bench
