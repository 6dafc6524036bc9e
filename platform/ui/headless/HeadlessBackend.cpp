// The headless backend: windows live only as the window system's memory
// surfaces; the screen is a fixed size (QUIBEX_HEADLESS_SCREEN=WxH, default
// 1280x800) and the clipboard is the process's own.

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/ui/Backend.h"

namespace platform::ui {

namespace {

// The window system's calls mostly change nothing here: window ids come from a counter, and only
// showing, minimising and destroying touch state. Showing and minimising queue a mapping change,
// and destroying drops that window's queued changes. dispatchEvents reports each queued change to
// the sink as mapped() and empties the queue, so a show is seen only after the next dispatch.
constexpr Size kDefaultScreen{1280, 800};

// Accepts only "WxH" with both sides in 1 to 16384: "1920x1080" gives 1920 by 1080, while "0x600",
// text that is not a number, or no variable gives the default.
Size ScreenFromEnvironment() {
    const char* value = std::getenv("QUIBEX_HEADLESS_SCREEN");
    int w = 0;
    int h = 0;
    if (value != nullptr && std::sscanf(value, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 &&
        w <= 16384 && h <= 16384) {
        return Size{w, h};
    }
    return kDefaultScreen;
}

class HeadlessBackend : public Backend {
public:
    HeadlessBackend() : screen_(ScreenFromEnvironment()) {}

    const char* name() const override { return "headless"; }
    Rect screenRect() const override { return Rect{0, 0, screen_.width, screen_.height}; }
    Rect workArea() const override { return screenRect(); }
    std::optional<double> resourceDpi() const override { return std::nullopt; }
    bool layeredWindowsAvailable() override { return true; }  // captures blend them

    // The first window gets 1; ids are never reused, even after destroyWindow.
    NativeId createWindow(const NativeWindowOptions&) override { return ++lastId_; }
    void destroyWindow(NativeId native) override {
        // Dropping its queued changes keeps dispatchEvents from reporting a window already
        // destroyed.
        std::erase_if(mappings_, [native](const auto& m) { return m.first == native; });
    }
    // The memory screen maps at once; the news comes with the next events.
    void showWindow(NativeId native, bool visible, bool) override {
        mappings_.emplace_back(native, visible);
    }
    void setMinimized(NativeId native, bool minimized) override {
        // Minimising queues the window as off screen and restoring as on screen, through the same
        // mapped() report a show uses.
        mappings_.emplace_back(native, !minimized);
    }
    void setGeometry(NativeId, const Rect&) override {}
    void setTitle(NativeId, const std::wstring&) override {}
    void setDecorated(NativeId, bool) override {}
    void setShape(NativeId, const Region*) override {}
    void setIcons(NativeId, const std::vector<const Surface*>&) override {}
    void setOpacity(NativeId, std::uint8_t) override {}
    void setCursor(NativeId, CursorShape) override {}
    void activate(NativeId) override {}
    void restack(const std::vector<NativeId>&) override {}
    void present(NativeId, const Surface&, const Rect&) override {}
    bool beginMove(NativeId, Point) override { return false; }
    // No other process shares a memory screen.
    bool bringForeignWindowToFront(const std::wstring&) override { return false; }
    int eventFd() const override { return -1; }
    void dispatchEvents(BackendEvents& sink) override {
        // Exchanging empties the queue before any callback runs, so changes a callback queues wait
        // for the next dispatch instead of touching the vector being walked.
        for (const auto& [native, onScreen] : std::exchange(mappings_, {})) {
            sink.mapped(native, onScreen);
        }
    }

    // None until setClipboardText is first called.
    std::optional<std::wstring> clipboardText() override { return clipboard_; }
    bool setClipboardText(const std::wstring& text) override {
        clipboard_ = text;
        return true;
    }

private:
    Size screen_;
    NativeId lastId_ = 0;
    // Pending (window, on screen) changes, in call order.
    std::vector<std::pair<NativeId, bool>> mappings_;
    std::optional<std::wstring> clipboard_;
};

}  // namespace

std::unique_ptr<Backend> CreateHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

}  // namespace platform::ui
