#pragma once
// Watches the screen of the X display in DISPLAY: how much of it is drawn
// (not the empty black background of Xvfb -br), and in how many colours.
// Used to time a window's first paint the same way for every program.

#include <chrono>
#include <memory>

struct _XDisplay;

namespace quibex::bench {

// Seconds from the start of a program; negative when never seen.
struct PaintTimes {
    // The first frame in which a window is on the screen and not one flat
    // colour: what a person first sees as a painted window.
    double firstFrame = -1.0;
    // The first moment 90 % of the settled drawing was there (the drawing
    // then changed by at most 2 % for the settle time).
    double settled = -1.0;
};

class ScreenWatch {
public:
    // `sharedMemory` false reads every look through the X connection: several
    // milliseconds a look, during which the server serves nobody else.
    explicit ScreenWatch(bool sharedMemory = true);
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    bool ok() const { return display_ != nullptr; }

    struct Sample {
        long drawn = 0;    // drawn points of a grid over the whole screen
        bool flat = true;  // all drawn points of about one colour
    };
    // One look at the screen: a grid of every 4th pixel each way.
    Sample Look();
    // Watches the screen until its drawing has settled (`settle`) or `limit`.
    PaintTimes WatchFirstPaint(std::chrono::steady_clock::time_point since,
                               std::chrono::milliseconds settle, std::chrono::milliseconds limit);
    // Waits until the screen is empty again.
    bool WaitForEmpty(std::chrono::milliseconds limit);

private:
    // The screen read through shared memory where the server offers it: a
    // look then takes a fraction of a millisecond instead of several, so
    // the watch sees a frame sooner after it is drawn, the same for every
    // program watched.
    struct SharedImage;
    _XDisplay* display_ = nullptr;
    std::unique_ptr<SharedImage> shared_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace quibex::bench
