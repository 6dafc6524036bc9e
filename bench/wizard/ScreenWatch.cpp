/*
 * Samples the X root window on a sparse grid, counting the pixels that are not black and how much
 * one colour dominates them, and times a window's paint from these samples. The constructor opens
 * the display named by DISPLAY and, when asked and the server has MIT-SHM, a screen-sized image in
 * shared memory. If that attach fails, every look copies the screen with XGetImage instead.
 * WatchFirstPaint and WaitForEmpty both poll Look. The destructor detaches the segment from the
 * server before it frees the image and closes the display.
 */
#include "ScreenWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quibex::bench {

namespace {
// Every 4th pixel in each direction gives 1/16 of the screen: 1024x768 gives 256x192 = 49152
// points.
constexpr int kGridStep = 4;
// A frame is "one flat colour" while its most common colour covers more
// than this share of the drawn points (a blank window, or a background
// filled before its content).
constexpr double kFlatShare = 0.99;
}  // namespace

// Holds an XImage whose pixel data lives in a System V shared segment that the X server writes
// into directly.
struct ScreenWatch::SharedImage {
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    bool attached = false;

    SharedImage(Display* display, int width, int height) {
        // The value -1 marks "no segment" for the destructor.
        segment.shmid = -1;
        const int screen = DefaultScreen(display);
        image =
            XShmCreateImage(display, DefaultVisual(display, screen),
                            static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                            &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image == nullptr) {
            return;
        }
        // The size comes from the row stride and height that Xlib computed for the image.
        segment.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height,
                   IPC_CREAT | 0600);
        if (segment.shmid < 0) {
            return;
        }
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        // On failure shmat returns (void*)-1. The pointers are reset to null so the destructor
        // removes the segment by id instead of detaching it.
        if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
            segment.shmaddr = image->data = nullptr;
            return;
        }
        segment.readOnly = False;
        attached = XShmAttach(display, &segment) != 0;
        // The server must have attached the segment before IPC_RMID below, because a segment
        // marked for removal can no longer be attached.
        XSync(display, False);
        // Gone with its last user, even when the benchmark is killed.
        shmctl(segment.shmid, IPC_RMID, nullptr);
    }
    ~SharedImage() {
        // After the constructor's IPC_RMID, the last detach frees the segment. If shmat failed,
        // the segment was never marked, so it is removed here.
        if (segment.shmaddr != nullptr) {
            shmdt(segment.shmaddr);
        } else if (segment.shmid >= 0) {
            shmctl(segment.shmid, IPC_RMID, nullptr);
        }
        if (image != nullptr) {
            image->data = nullptr;  // the segment's, not Xlib's
            XDestroyImage(image);
        }
    }
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
};

ScreenWatch::ScreenWatch(bool sharedMemory) : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
        return;
    }
    width_ = DisplayWidth(display_, DefaultScreen(display_));
    height_ = DisplayHeight(display_, DefaultScreen(display_));
    if (sharedMemory && XShmQueryExtension(display_)) {
        shared_ = std::make_unique<SharedImage>(display_, width_, height_);
        // A null shared_ means every look falls back to copying the screen through the connection.
        if (!shared_->attached) {
            shared_.reset();
        }
    }
}

ScreenWatch::~ScreenWatch() {
    if (display_ == nullptr) {
        return;
    }
    if (shared_) {
        // The server's attachment is dropped and synced before shmdt in ~SharedImage releases the
        // memory.
        XShmDetach(display_, &shared_->segment);
        XSync(display_, False);
        shared_.reset();
    }
    XCloseDisplay(display_);
}

ScreenWatch::Sample ScreenWatch::Look() {
    XImage* image = nullptr;
    if (shared_) {
        if (XShmGetImage(display_, DefaultRootWindow(display_), shared_->image, 0, 0, AllPlanes)) {
            image = shared_->image;
        }
    } else {
        image =
            XGetImage(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(width_),
                      static_cast<unsigned>(height_), AllPlanes, ZPixmap);
    }
    if (image == nullptr) {
        // A failed read returns a default Sample, with nothing drawn and flat set, which
        // WaitForEmpty counts as an empty screen.
        return {};
    }
    std::unordered_map<unsigned long, long> colours;
    Sample sample;
    for (int y = 0; y < height_; y += kGridStep) {
        for (int x = 0; x < width_; x += kGridStep) {
            // Only the low 24 bits are kept, dropping any alpha or padding byte. Black (0) counts
            // as background and is not drawn.
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFFu;
            if (pixel != 0) {
                ++sample.drawn;
                ++colours[pixel];
            }
        }
    }
    if (!shared_) {
        // Only the XGetImage copy is freed; the shared image is reused for every look.
        XDestroyImage(image);
    }
    long common = 0;
    for (const auto& [colour, count] : colours) {
        common = std::max(common, count);
    }
    // The test is strict. With 10000 drawn points, a common colour of 9950 is flat (above 9900),
    // while 9900 is not.
    sample.flat = sample.drawn == 0 ||
                  static_cast<double>(common) > kFlatShare * static_cast<double>(sample.drawn);
    return sample;
}

PaintTimes ScreenWatch::WatchFirstPaint(std::chrono::steady_clock::time_point since,
                                        std::chrono::milliseconds settle,
                                        std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [since](Clock::time_point when) {
        return std::chrono::duration<double>(when - since).count();
    };
    PaintTimes times;
    // Every sample's time and drawn count are kept so the settled time can be found by looking
    // back once the drawing is steady.
    std::vector<std::pair<Clock::time_point, long>> seen;
    long steady = 0;
    Clock::time_point steadySince = since;
    while (Clock::now() - since < limit) {
        const Sample sample = Look();
        const Clock::time_point now = Clock::now();
        seen.emplace_back(now, sample.drawn);
        if (times.firstFrame < 0 && !sample.flat) {
            times.firstFrame = seconds(now);
        }
        // The steady period restarts when nothing is drawn or the count moves by more than 1/50 (2
        // %) of the steady value. With steady at 10000, a count of 10150 keeps it (150*50 = 7500),
        // while 10250 restarts it (12500 > 10000). Since steady starts at 0, the first drawn
        // sample always restarts.
        if (sample.drawn == 0 || std::abs(sample.drawn - steady) * 50 > steady) {
            steady = sample.drawn;
            steadySince = now;
        } else if (now - steadySince >= settle) {
            // The settled time is the earliest sample with at least 90 % of the steady count: with
            // steady 10000, the first sample with 9000 or more.
            for (const auto& [when, drawn] : seen) {
                if (drawn * 10 >= steady * 9) {
                    times.settled = seconds(when);
                    break;
                }
            }
            // If `limit` passes before the drawing settles, settled stays -1.
            return times;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return times;
}

bool ScreenWatch::WaitForEmpty(std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < limit) {
        // The screen is polled every 20 ms. The method returns false if `limit` passes without an
        // empty screen.
        if (Look().drawn == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace quibex::bench
