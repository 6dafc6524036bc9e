// window-lab on a real X server: an Xvfb of the test's own, clicks and typing
// through xdotool, a clipboard owned by another X client, a caption drag, the
// modal dialog, Alt+F4, and a screenshot compared with the headless drawing
// of the same scene.

// gtest and our headers first: Xlib's macros (None, Bool) would rewrite them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "ProcessRunner.h"
#include "XvfbServer.h"
#include "platform/ui/Surface.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

namespace {

using quibex::test::BackgroundProcess;
using quibex::test::BuiltProgram;
using quibex::test::ProcessResult;
using quibex::test::RunProcess;

// kLeft is (1280 − 600) / 2 and kTop is (800 − 400) / 2 for the 600x400 window that SetUp waits
// for. Any move of the window invalidates both, which is why the test body switches to its own
// left and top after the drag.
constexpr int kLeft = 340;  // window-lab is centred on a 1280x800 screen
constexpr int kTop = 200;

// Another X client owning the CLIPBOARD selection with a UTF-8 text.
class ClipboardOwner {
public:
    // Opens a connection of its own, so the lab sees a separate client owning the selection. If
    // XOpenDisplay fails, it returns with display_ null, owning_ false and no thread started; the
    // test's ASSERT on owning() then stops it, and the destructor skips both join and close.
    ClipboardOwner(const std::string& display, std::string utf8) : text_(std::move(utf8)) {
        display_ = XOpenDisplay(display.c_str());
        if (display_ == nullptr) {
            return;
        }
        // A 1x1 window that is never mapped; it exists only to give the selection an owner.
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        // XSync forces a round trip, so the XGetSelectionOwner check reflects the server's state
        // after the claim rather than a queued request.
        XSync(display_, False);
        owning_ = XGetSelectionOwner(display_, clipboard_) == window_;
        // The thread starts last, after every field serve reads is set. From here on, only serve
        // uses display_ until the destructor has joined it.
        thread_ = std::thread([this] { serve(); });
    }
    ~ClipboardOwner() {
        // stop_ must be set and the thread joined before XCloseDisplay. Otherwise serve could
        // still be polling or sending on a closed connection; its 50 ms poll bounds how long the
        // join waits.
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    bool owning() const { return owning_; }
    int answered() const { return answered_; }

private:
    // Drains every queued event, answers each SelectionRequest, and then blocks in poll for up to
    // 50 ms. poll returns early when the server sends data, and stop_ is rechecked at least that
    // often.
    void serve() {
        while (!stop_) {
            while (XPending(display_) > 0) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type != SelectionRequest) {
                    continue;
                }
                XSelectionRequestEvent& r = e.xselectionrequest;
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = r.requestor;
                reply.selection = r.selection;
                reply.target = r.target;
                reply.time = r.time;
                // A reply whose property is None tells the requestor the conversion was refused.
                // That is what any target other than UTF8_STRING gets, including a TARGETS query.
                reply.property = None;
                if (r.target == utf8_) {
                    // Format 8 with the byte length of the UTF-8 text: "粘贴 paste" is 3 + 3 + 1 + 5
                    // = 12 bytes. answered_ counts only these successful conversions.
                    XChangeProperty(display_, r.requestor, r.property, utf8_, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text_.data()),
                                    static_cast<int>(text_.size()));
                    reply.property = r.property;
                    ++answered_;
                }
                XSendEvent(display_, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                // Without the flush, the SelectionNotify could sit in Xlib's buffer while the
                // thread sleeps in poll.
                XFlush(display_);
            }
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            poll(&fd, 1, 50);
        }
    }

    std::string text_;
    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = 0;
    Atom utf8_ = 0;
    bool owning_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

// Gives each character a spare key of the server's keymap, as a desktop's
// input method or keyboard layout would. xdotool types a character missing
// from the keymap by mapping a spare key to it for one keystroke and mapping
// it back: a lab slowed down (by the sanitizer, a busy machine) can read the
// key after the mapping went back and lose the character. The lab still has
// to follow a keymap that changed after it started.
bool MapCharacters(const std::string& display, std::initializer_list<char32_t> characters) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) {
        return false;
    }
    int first = 0;
    int last = 0;
    // Keycodes span first..last. XGetKeyboardMapping returns perKey keysyms for each of them in
    // one flat array, so a keycode's row starts at (code − first) * perKey.
    XDisplayKeycodes(d, &first, &last);
    int perKey = 0;
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(first), last - first + 1, &perKey);
    auto next = characters.begin();
    // Walks down from the highest keycode and takes only keys whose keysyms are all NoSymbol, so
    // keys already in use are left alone. Each taken key consumes the next character.
    for (int code = last; code >= first && next != characters.end(); --code) {
        const KeySym* syms = map + static_cast<std::ptrdiff_t>(code - first) * perKey;
        if (std::all_of(syms, syms + perKey, [](KeySym s) { return s == NoSymbol; })) {
            // A Unicode character's X keysym is 0x01000000 plus its code point. Both the plain and
            // the shifted keysym are set, so the Shift state cannot change the character.
            KeySym both[2] = {0x01000000UL | *next, 0x01000000UL | *next};
            XChangeKeyboardMapping(d, code, 2, both, 1);
            ++next;
        }
    }
    XFree(map);
    XSync(d, False);
    XCloseDisplay(d);
    // True only if every character got a key; an empty list gives true at once. Keys already
    // remapped before the spare ones ran out stay remapped.
    return next == characters.end();
}

// Every test gets its own Xvfb and its own lab process. lab_ is declared after xvfb_, so it is
// destroyed first, before the server it is connected to.
class WindowLabE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.ready()) << "Xvfb did not start";
        lab_ = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{BuiltProgram("tools/window-lab/window-lab")},
            std::map<std::string, std::optional<std::string>>{{"DISPLAY", xvfb_.display()},
                                                              {"QUIBEX_UI_BACKEND", "x11"}});
        // The ready line also pins the window's size and position that kLeft and kTop assume.
        ASSERT_TRUE(lab_->waitForOutput("ready x11 600x400 at 340,200")) << lab_->output();
    }

    // A failing ASSERT here records a fatal failure and returns from this helper only; the calling
    // test goes on.
    void Xdo(const std::vector<std::string>& args) {
        ProcessResult r = xvfb_.Xdo(args);
        ASSERT_EQ(r.exitStatus, 0) << "xdotool failed: " << r.err;
    }

    // Client coordinates become screen coordinates from the window's starting position:
    // ClickAt(100, 238) clicks at (440, 438).
    void ClickAt(int clientX, int clientY) {
        Xdo({"mousemove", std::to_string(kLeft + clientX), std::to_string(kTop + clientY), "click",
             "1"});
    }
    // Only text after mark counts, so an occurrence printed before the mark does not make this
    // true. When the needle never appears, the result is false after up to a second of waiting,
    // which is how the test proves that something did not happen.
    bool SeesAfter(size_t mark, const std::string& needle) {
        lab_->waitForOutput(needle, std::chrono::seconds(1));
        return lab_->output().find(needle, mark) != std::string::npos;
    }

    quibex::test::XvfbServer xvfb_;
    std::unique_ptr<BackgroundProcess> lab_;
};

TEST_F(WindowLabE2eTest, ClicksTypingClipboardDragModalAndAltF4OnARealServer) {
    // A bare move first: the reported client position 100,230 confirms the screen-to-client
    // mapping before anything is clicked.
    Xdo({"mousemove", std::to_string(kLeft + 100), std::to_string(kTop + 230)});
    ASSERT_TRUE(lab_->waitForOutput("input mousemove main 100,230")) << lab_->output();
    ClickAt(100, 238);
    EXPECT_TRUE(lab_->waitForOutput("button click")) << lab_->output();
    EXPECT_NE(lab_->output().find("input lbuttondown main 100,238"), std::string::npos);

    // Focuses the edit field that the typing below goes to.
    ClickAt(180, 294);
    // Mapping 安 and 装 beforehand lets xdotool find them on permanent keys instead of remapping a
    // key for each keystroke.
    ASSERT_TRUE(MapCharacters(xvfb_.display(), {U'安', U'装'})) << "no spare keys";
    Xdo({"type", "--delay", "100", "Quibex 安装"});
    EXPECT_TRUE(lab_->waitForOutput("edit changed Quibex 安装")) << lab_->output();
    Xdo({"key", "Return"});
    EXPECT_TRUE(lab_->waitForOutput("edit return Quibex 安装")) << lab_->output();

    {
        // The block ends the owner (thread joined, connection closed) before the drag, so no other
        // client is live after the paste.
        ClipboardOwner owner(xvfb_.display(), "粘贴 paste");
        ASSERT_TRUE(owner.owning());
        // ctrl+a selects "Quibex 安装" so that ctrl+v replaces it. The expected text must then be
        // exactly the clipboard's, and answered() ≥ 1 shows it came through a UTF8_STRING
        // conversion by this client.
        Xdo({"key", "ctrl+a", "ctrl+v"});
        EXPECT_TRUE(lab_->waitForOutput("edit changed 粘贴 paste")) << lab_->output();
        EXPECT_GE(owner.answered(), 1) << "the text came from the other client";
    }

    // Drags from client (300, 12) by +100,+50 and then by +20,+10 more, so the window should move
    // by 120,60: from 340,200 to 460,260.
    Xdo({"mousemove", std::to_string(kLeft + 300), std::to_string(kTop + 12), "mousedown", "1"});
    Xdo({"mousemove", std::to_string(kLeft + 400), std::to_string(kTop + 62)});
    Xdo({"mousemove", std::to_string(kLeft + 420), std::to_string(kTop + 72), "mouseup", "1"});
    EXPECT_TRUE(lab_->waitForOutput("moved to 460,260")) << lab_->output();
    // From here, the screen coordinates are computed from the moved window; ClickAt would still
    // use the old kLeft and kTop.
    const int left = 460;
    const int top = 260;

    Xdo({"mousemove", std::to_string(left + 260), std::to_string(top + 238), "click", "1"});
    ASSERT_TRUE(lab_->waitForOutput("modal open")) << lab_->output();
    // Everything printed before this point is ignored by SeesAfter, including the earlier click on
    // this same spot.
    size_t mark = lab_->output().size();
    // The same point that produced "button click" before the drag. With the modal up, neither the
    // press nor the click may reach the owner; each of the two checks waits a second to be sure.
    Xdo({"mousemove", std::to_string(left + 100), std::to_string(top + 238), "click", "1"});
    EXPECT_FALSE(SeesAfter(mark, "input lbuttondown main"))
        << "the owner is disabled while the dialog is up";
    EXPECT_FALSE(SeesAfter(mark, "button click"));
    // The dialog is centred on the owner; its OK button is at (150, 120) inside it.
    Xdo({"mousemove", std::to_string(left + 150 + 150), std::to_string(top + 120 + 120), "click",
         "1"});
    // Result 1 comes from the OK button, and the owner must be enabled again once the dialog
    // closes.
    EXPECT_TRUE(lab_->waitForOutput("modal result 1 owner enabled")) << lab_->output();

    Xdo({"key", "alt+F4"});
    // The lab must both report the close command and exit with status 0 within ten seconds.
    EXPECT_TRUE(lab_->waitForOutput("closed")) << lab_->output();
    EXPECT_NE(lab_->output().find("close command"), std::string::npos)
        << "Alt+F4 is the close command";
    EXPECT_EQ(lab_->wait(std::chrono::seconds(10)), 0);
}

TEST_F(WindowLabE2eTest, TheScreenMatchesTheHeadlessDrawingOfTheSameScene) {
    // Waits for "worker done" so that the screen being captured is the lab's settled state.
    ASSERT_TRUE(lab_->waitForOutput("worker done")) << lab_->output();
    // Puts the pointer at (5, 5), far outside the window that starts at x 340, so no hover state
    // differs from the headless drawing.
    Xdo({"mousemove", "5", "5"});
    // Gives the lab 300 ms to repaint after the pointer leaves before the root window is captured.
    usleep(300000);
    const std::string shot = ::testing::TempDir() + "/window-lab-x11.png";
    const std::string reference = ::testing::TempDir() + "/window-lab-headless.png";
    ProcessResult imported =
        RunProcess({"/usr/bin/import", "-window", "root", shot}, {{"DISPLAY", xvfb_.display()}});
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    // DISPLAY is removed so that this run cannot reach any X server, and the headless screen gets
    // the same 1280x800 size as the Xvfb. This way, both pictures place the window at the same
    // spot.
    ProcessResult headless =
        RunProcess({BuiltProgram("tools/window-lab/window-lab"), "--screenshot", reference},
                   {{"QUIBEX_UI_BACKEND", "headless"},
                    {"QUIBEX_HEADLESS_SCREEN", "1280x800"},
                    {"DISPLAY", std::nullopt}});
    ASSERT_EQ(headless.exitStatus, 0) << headless.err;

    platform::ui::Surface x11 = platform::ui::Surface::loadPng(shot);
    platform::ui::Surface drawn = platform::ui::Surface::loadPng(reference);
    ASSERT_EQ(x11.size(), (platform::ui::Size{1280, 800}));
    ASSERT_EQ(drawn.size(), x11.size());
    // The spinner moves on its own; everything else must agree.
    const platform::ui::Rect spinner{kLeft + 395, kTop + 185, kLeft + 485, kTop + 275};
    int differing = 0;
    int compared = 0;
    int windowPixels = 0;
    // Compares the window plus a 20-pixel margin: x from 320 to 959 and y from 180 to 619, that is
    // 640 × 440 = 281,600 positions before the spinner is left out.
    for (int y = kTop - 20; y < kTop + 420; ++y) {
        for (int x = kLeft - 20; x < kLeft + 620; ++x) {
            if (spinner.contains({x, y})) {
                continue;
            }
            std::uint32_t a = x11.pixel(x, y);
            std::uint32_t b = drawn.pixel(x, y);
            ++compared;
            // Counts the screen's non-black pixels. At least 600 × 380 = 228,000 are required,
            // which fails if the window never appeared.
            windowPixels += (a & 0xFFFFFF) != 0 ? 1 : 0;
            // A pixel differs when any of its three low bytes is off by more than 8. The break
            // makes it count once, and the top byte is not looked at.
            for (int shift : {16, 8, 0}) {
                int d =
                    static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
                if (d > 8 || d < -8) {
                    ++differing;
                    break;
                }
            }
        }
    }
    EXPECT_GT(windowPixels, 600 * 380) << "the window is on the screen";
    // Allows one differing pixel in 500. With the spinner's roughly 90x90 square left out, about
    // 273,500 pixels are compared, so about 547 may differ.
    EXPECT_LE(differing, compared / 500) << differing << " of " << compared << " pixels differ";
    Xdo({"key", "alt+F4"});
    EXPECT_EQ(lab_->wait(std::chrono::seconds(10)), 0);
}

// Runs without the fixture, so no server is started for ":187". The lab must fail fast with status
// 1 rather than wait.
TEST(WindowLabWithoutDisplayTest, SaysSoAndExitsNonZero) {
    // The backend variable is removed, and the expected message shows that the lab then tries X11
    // with the given display.
    ProcessResult r = RunProcess({BuiltProgram("tools/window-lab/window-lab")},
                                 {{"DISPLAY", ":187"}, {"QUIBEX_UI_BACKEND", std::nullopt}},
                                 std::chrono::seconds(20));
    EXPECT_FALSE(r.timedOut) << "it must not wait for input that cannot come";
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("cannot open the X display \":187\""), std::string::npos) << r.err;
    // An unknown backend name must be refused with status 1 and a message that quotes the name.
    ProcessResult wrong = RunProcess({BuiltProgram("tools/window-lab/window-lab")},
                                     {{"QUIBEX_UI_BACKEND", "wayland"}});
    EXPECT_EQ(wrong.exitStatus, 1);
    EXPECT_NE(wrong.err.find("\"wayland\" is not a user-interface backend"), std::string::npos)
        << wrong.err;
}

}  // namespace
