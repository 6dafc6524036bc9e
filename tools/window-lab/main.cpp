// window-lab: a small program on the platform user-interface layer alone, for
// people and for end-to-end tests. A borderless rounded window with a drop
// shadow, a gradient, pictures, Latin and Chinese text, a painted button, an
// edit field, an animation, a modal dialog and a worker thread. Every input
// event it handles is printed as one line on standard output.
//
//   window-lab [--screenshot FILE] [--quit-when-worker-done]
//
// --screenshot (headless backend) saves the whole screen once the worker has
// finished and exits.

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "LabScene.h"
#include "platform/Text.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Ui.h"
#include "platform/ui/Window.h"
#include "skinui/WndShadow.h"

using namespace platform::ui;
using namespace quibex::windowlab;

namespace {

// Posted by the worker thread and handled in MainProc: wParam carries the percent done, and a
// nonzero lParam marks the last step.
constexpr MessageId kWorkerProgress = kMsgUser + 1000;  // 2024, as the installer's event message
// Timer id 1 fires every kAnimationMs (60 ms); each tick advances the scene's frame and repaints
// only kSpinner.
constexpr std::uintptr_t kAnimationTimer = 1;
constexpr std::uint32_t kAnimationMs = 60;
// The edit field's child id; MainProc matches it against the low word of kMsgCommand's wParam.
constexpr std::intptr_t kEditId = 100;
constexpr int kWorkerSteps = 10;
const wchar_t* const kMainClass = L"WindowLabMain";
const wchar_t* const kDialogClass = L"WindowLabDialog";

// The program's one shared state, reached through TheLab() by both window procedures and main.
// pressedButton and pressedModal remember which button took the press, so a release counts only on
// the button that was pressed. readyPrinted keeps the "ready" line to the first paint.
// dialogResult is 1 for OK, 2 for Escape, and stays 0 when the dialog closes any other way.
struct Lab {
    WindowHandle main = WindowHandle::None;
    WindowHandle edit = WindowHandle::None;
    WindowHandle dialog = WindowHandle::None;
    CWndShadow shadow;
    SceneState scene;
    bool pressedButton = false;
    bool pressedModal = false;
    bool workerDone = false;
    bool readyPrinted = false;
    int dialogResult = 0;
};

// Function-local static, built on the first call.
Lab& TheLab() {
    static Lab lab;
    return lab;
}

// Flushed after every line so that a reader of standard output sees each event at once.
void Say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Checked in order main, edit, dialog; GetRootWindow also names any child of the dialog "dialog".
const char* WindowName(WindowHandle w) {
    Lab& lab = TheLab();
    if (w == lab.main) {
        return "main";
    }
    if (w == lab.edit) {
        return "edit";
    }
    if (w == lab.dialog || GetRootWindow(w) == lab.dialog) {
        return "dialog";
    }
    return "other";
}

// One line per input event the loop hands to a window.
void PrintInput(const Message& m) {
    // snprintf truncates anything longer than 159 characters.
    char line[160];
    const char* name = nullptr;
    switch (m.message) {
        case kMsgMouseMove:
            name = "mousemove";
            break;
        case kMsgLButtonDown:
            name = "lbuttondown";
            break;
        case kMsgLButtonUp:
            name = "lbuttonup";
            break;
        case kMsgLButtonDoubleClick:
            name = "lbuttondblclk";
            break;
        case kMsgRButtonDown:
            name = "rbuttondown";
            break;
        case kMsgRButtonUp:
            name = "rbuttonup";
            break;
        case kMsgMouseWheel:
            name = "mousewheel";
            break;
        case kMsgNcLButtonDown:
            name = "nclbuttondown";
            break;
        default:
            break;
    }
    // Mouse events print the point from lParam. The wheel prints the high word of wParam as a
    // signed 16-bit value, so 0xFF88 prints -120.
    if (name != nullptr) {
        Point p = PointFromLParam(m.lParam);
        if (m.message == kMsgMouseWheel) {
            std::snprintf(line, sizeof line, "input %s %s %d", name, WindowName(m.window),
                          static_cast<std::int16_t>(HighWord(m.wParam)));
        } else {
            std::snprintf(line, sizeof line, "input %s %s %d,%d", name, WindowName(m.window), p.x,
                          p.y);
        }
        Say(line);
        return;
    }
    switch (m.message) {
        case kMsgKeyDown:
        case kMsgSysKeyDown:
        case kMsgKeyUp:
        case kMsgSysKeyUp: {
            // Key events print wParam in hex with at least two digits; characters print it as U+
            // with at least four.
            const char* kind = m.message == kMsgKeyDown      ? "keydown"
                               : m.message == kMsgKeyUp      ? "keyup"
                               : m.message == kMsgSysKeyDown ? "syskeydown"
                                                             : "syskeyup";
            std::snprintf(line, sizeof line, "input %s %s 0x%02X", kind, WindowName(m.window),
                          static_cast<unsigned>(m.wParam));
            Say(line);
            return;
        }
        case kMsgChar:
        case kMsgSysChar:
            std::snprintf(line, sizeof line, "input %s %s U+%04X",
                          m.message == kMsgChar ? "char" : "syschar", WindowName(m.window),
                          static_cast<unsigned>(m.wParam));
            Say(line);
            return;
        default:
            return;
    }
}

// Turns the screen point into client coordinates. The top kCaptionHeight rows act as the caption,
// so the window can be dragged by them, except the close box. For example, (100,10) gives
// kHitCaption, while (570,10) gives kHitClient, so the press reaches MainProc, which posts the
// close.
MessageResult HitTestCaption(WindowHandle w, LParam lParam) {
    Point p = ScreenToClient(w, PointFromLParam(lParam));
    if (p.y < kCaptionHeight && !kCloseBox.contains(p)) {
        return kHitCaption;
    }
    return kHitClient;
}

// Runs the dialog as a modal window with its own message loop, centred on the owner. For example,
// a 600x400 owner at (660,320) puts the 300x160 dialog at (810,440). Returns once the dialog
// window no longer exists.
int RunDialog() {
    Lab& lab = TheLab();
    Rect owner = GetWindowRect(lab.main);
    const int w = 300;
    const int h = 160;
    lab.dialog = CreateWindowEx(0, kDialogClass, L"对话框", kStylePopup,
                                owner.left + (owner.width() - w) / 2,
                                owner.top + (owner.height() - h) / 2, w, h, lab.main, 0, nullptr);
    // Grown by one pixel right and down, as MainProc does for the main window.
    SetWindowRegion(lab.dialog, Region::roundRect(Rect{0, 0, w + 1, h + 1}, kCorner, kCorner),
                    false);
    // Reset, so a close by neither OK nor Escape reports 0.
    lab.dialogResult = 0;
    ShowWindow(lab.dialog, kShowNormal);
    // The owner is disabled so that input goes only to the dialog while this loop runs.
    EnableWindow(lab.main, false);
    // Said once the dialog is up and its owner disabled, so that whoever
    // clicks on hearing it finds them so.
    Say("modal open");
    Message m;
    while (IsWindow(lab.dialog)) {
        // On a quit the quit is posted again, so that main's loop also sees it and ends.
        if (GetMessage(m) <= 0) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        PrintInput(m);
        TranslateMessage(m);
        DispatchMessage(m);
    }
    // Restores the owner on every way out of the loop, the quit path included.
    EnableWindow(lab.main, true);
    SetFocus(lab.main);
    lab.dialog = WindowHandle::None;
    Say("modal result " + std::to_string(lab.dialogResult) + " owner " +
        (IsWindowEnabled(lab.main) ? "enabled" : "disabled"));
    return lab.dialogResult;
}

// In dialog client coordinates: centred horizontally in the 300-wide dialog (100 to 200), near its
// bottom.
const Rect kDialogOk{100, 104, 200, 136};

// OK takes effect on a button-up inside kDialogOk, with no tracking of where the press began;
// Escape takes effect on a key-down. Both post kMsgClose rather than closing directly.
MessageResult DialogProc(WindowHandle w, MessageId m, WParam wp, LParam lp) {
    Lab& lab = TheLab();
    switch (m) {
        case kMsgNcHitTest:
            return HitTestCaption(w, lp);
        case kMsgPaint: {
            PaintStruct ps;
            DeviceContext* dc = BeginPaint(w, ps);
            // Fixed to the 300x160 size chosen in RunDialog; change both together.
            dc->fillVerticalGradient(Rect{0, 0, 300, 160}, Color::rgb(255, 255, 255),
                                     Color::rgb(230, 238, 248));
            // Built on the first paint and kept for later ones.
            static const Font font(FontAttributes{L"微软雅黑", 15});
            Rect text{20, 30, 280, 90};
            dc->drawText(L"模态对话框：点击确定关闭", text,
                         kTextCenter | kTextVCenter | kTextSingleLine, font,
                         Color::rgb(40, 40, 40));
            PaintButton(*dc, kDialogOk, L"确定", ButtonLook::Normal);
            EndPaint(w, ps);
            return 0;
        }
        case kMsgLButtonUp:
            if (kDialogOk.contains(PointFromLParam(lp))) {
                lab.dialogResult = 1;
                PostMessage(w, kMsgClose, 0, 0);
            }
            return 0;
        case kMsgKeyDown:
            if (wp == kKeyEscape) {
                lab.dialogResult = 2;
                PostMessage(w, kMsgClose, 0, 0);
            }
            return 0;
        case kMsgClose:
            // The owner is enabled before the dialog goes, so activation returns to it.
            EnableWindow(lab.main, true);
            // Falls through to DefWindowProc to finish the close.
            break;
        default:
            break;
    }
    return DefWindowProc(w, m, wp, lp);
}

// Normal outside rect, even while pressed; inside, Pushed if pressed, else Hot.
ButtonLook LookFor(const Rect& rect, Point p, bool pressed) {
    if (!rect.contains(p)) {
        return ButtonLook::Normal;
    }
    return pressed ? ButtonLook::Pushed : ButtonLook::Hot;
}

MessageResult MainProc(WindowHandle w, MessageId m, WParam wp, LParam lp) {
    Lab& lab = TheLab();
    switch (m) {
        case kMsgCreate:
            // Recorded as soon as the window exists, so WindowName and the handlers can name it.
            lab.main = w;
            return 0;
        case kMsgNcHitTest:
            return HitTestCaption(w, lp);
        case kMsgSize: {
            // The new client width is in x and the height in y; 600x400 gives a 601x401 region.
            Point size = PointFromLParam(lp);
            // Grown by one pixel right and down: the rounded region leaves those out.
            SetWindowRegion(
                w, Region::roundRect(Rect{0, 0, size.x + 1, size.y + 1}, kCorner, kCorner), true);
        }
            return 0;
        case kMsgExitSizeMove: {
            Rect r = GetWindowRect(w);
            Say("moved to " + std::to_string(r.left) + "," + std::to_string(r.top));
            return 0;
        }
        case kMsgEraseBackground:
            // Reports the background as erased, so nothing is erased and painting is left to
            // kMsgPaint.
            return 1;
        case kMsgPaint: {
            PaintStruct ps;
            DeviceContext* dc = BeginPaint(w, ps);
            PaintScene(*dc, lab.scene);
            EndPaint(w, ps);
            // Printed once, after the first paint, with the backend name, window size and
            // position.
            if (!lab.readyPrinted) {
                lab.readyPrinted = true;
                Rect r = GetWindowRect(w);
                Say(std::string("ready ") + ActiveBackendName() + " " + std::to_string(r.width()) +
                    "x" + std::to_string(r.height()) + " at " + std::to_string(r.left) + "," +
                    std::to_string(r.top));
            }
            return 0;
        }
        case kMsgMouseMove: {
            Point p = PointFromLParam(lp);
            ButtonLook a = LookFor(kButton, p, lab.pressedButton);
            ButtonLook b = LookFor(kModalButton, p, lab.pressedModal);
            // Repaints only when a look changed, not on every move.
            if (a != lab.scene.button || b != lab.scene.modalButton) {
                lab.scene.button = a;
                lab.scene.modalButton = b;
                InvalidateRect(w, &kButton, false);
                InvalidateRect(w, &kModalButton, false);
            }
            // Asked again on every move so that kMsgMouseLeave follows when the pointer leaves.
            TrackMouseEvent(w, kTrackLeave, kHoverDefault);
            return 0;
        }
        case kMsgMouseLeave:
            Say("input mouseleave main");
            lab.scene.button = lab.scene.modalButton = ButtonLook::Normal;
            InvalidateRect(w, nullptr, false);
            return 0;
        case kMsgLButtonDown: {
            Point p = PointFromLParam(lp);
            lab.pressedButton = kButton.contains(p);
            lab.pressedModal = kModalButton.contains(p);
            if (lab.pressedButton || lab.pressedModal) {
                // Captured so that the release reaches this window even if it happens outside it.
                SetCapture(w);
                lab.scene.button = LookFor(kButton, p, lab.pressedButton);
                lab.scene.modalButton = LookFor(kModalButton, p, lab.pressedModal);
                InvalidateRect(w, nullptr, false);
            }
            // The caption hit-test leaves the close box as client area, so its press arrives here.
            if (kCloseBox.contains(p)) {
                PostMessage(w, kMsgClose, 0, 0);
            }
            return 0;
        }
        case kMsgLButtonUp: {
            Point p = PointFromLParam(lp);
            // A click needs both the press and the release on the same button; pressing kButton
            // and releasing on kModalButton does neither.
            bool clicked = lab.pressedButton && kButton.contains(p);
            bool modal = lab.pressedModal && kModalButton.contains(p);
            // Cleared before RunDialog, whose nested loop can deliver further mouse messages here.
            lab.pressedButton = lab.pressedModal = false;
            if (GetCapture() == w) {
                ReleaseCapture();
            }
            lab.scene.button = LookFor(kButton, p, false);
            lab.scene.modalButton = LookFor(kModalButton, p, false);
            InvalidateRect(w, nullptr, false);
            if (clicked) {
                Say("button click");
            }
            if (modal) {
                // Blocks inside this procedure until the dialog closes.
                RunDialog();
            }
            return 0;
        }
        case kMsgTimer:
            if (wp == kAnimationTimer) {
                ++lab.scene.frame;
                // Prints frames 1, 2 and 3, then every 50th (50, 100, ...), to keep the output
                // short.
                if (lab.scene.frame <= 3 || lab.scene.frame % 50 == 0) {
                    Say("animation frame " + std::to_string(lab.scene.frame));
                }
                InvalidateRect(w, &kSpinner, false);
            }
            return 0;
        case kWorkerProgress:
            lab.scene.progress = static_cast<int>(wp);
            InvalidateRect(w, &kProgress, false);
            Say("worker progress " + std::to_string(wp));
            if (lp != 0) {
                lab.workerDone = true;
                Say("worker done");
            }
            return 0;
        case kMsgCommand:
            // The low word is the child id and the high word is the notification; the text is
            // printed as UTF-8.
            if (LowWord(wp) == kEditId && HighWord(wp) == kEditNotifyChange) {
                Say("edit changed " + platform::WideToUtf8(GetWindowText(lab.edit)));
            } else if (LowWord(wp) == kEditId && HighWord(wp) == kEditNotifyReturn) {
                Say("edit return " + platform::WideToUtf8(GetWindowText(lab.edit)));
            }
            return 0;
        case kMsgSysCommand:
            // The low four bits of wParam are masked off before comparing; DefWindowProc then
            // handles the command.
            if ((wp & 0xFFF0) == kSysCommandClose) {
                Say("close command");
            }
            break;
        case kMsgClose:
            Say("close");
            break;
        case kMsgDestroy:
            // The quit code 0 ends main's loop, and that loop takes its exit code from it.
            KillTimer(w, kAnimationTimer);
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProc(w, m, wp, lp);
}

// Fails if either registration reports Invalid; any other result counts as success. Because of
// short-circuit evaluation, the dialog class is not registered when the main class fails.
bool RegisterClasses() {
    WindowClass main;
    main.name = kMainClass;
    main.style = kClassDoubleClicks;
    main.procedure = &MainProc;
    WindowClass dialog;
    dialog.name = kDialogClass;
    dialog.style = kClassDoubleClicks;
    dialog.procedure = &DialogProc;
    return RegisterWindowClass(main) != RegisterResult::Invalid &&
           RegisterWindowClass(dialog) != RegisterResult::Invalid;
}

void SetLogoIcon(WindowHandle w) {
    Picture logo = MakeLogo(32);
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            std::uint32_t p = logo.surface().pixel(x, y);
            // The pixel holds alpha in the top byte, then red, green and blue. Each colour is
            // divided by alpha to give straight colour, clamped to 255, and alpha 0 gives black.
            // For example, a=128 and c=64 give 64*255/128 = 127.
            std::uint32_t a = p >> 24;
            auto straight = [a](std::uint32_t c) {
                return static_cast<std::uint8_t>(a ? std::min(255u, c * 255 / a) : 0);
            };
            rgba.push_back(straight((p >> 16) & 0xFF));
            rgba.push_back(straight((p >> 8) & 0xFF));
            rgba.push_back(straight(p & 0xFF));
            rgba.push_back(static_cast<std::uint8_t>(a));
        }
    }
    // The same 32x32 picture serves both icon sizes.
    SetWindowIcon(w, IconSize::Big, rgba.data(), 32, 32);
    SetWindowIcon(w, IconSize::Small, rgba.data(), 32, 32);
}

}  // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    bool quitWhenDone = false;
    // An unknown option, or --screenshot with no file after it, prints the usage and exits with 2.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--quit-when-worker-done") == 0) {
            quitWhenDone = true;
        } else {
            std::fprintf(stderr,
                         "usage: window-lab [--screenshot FILE] [--quit-when-worker-done]\n");
            return 2;
        }
    }
    UiStartResult started = InitializeUi();
    if (!started.ok) {
        std::fprintf(stderr, "window-lab: %s\n", started.message.c_str());
        return 1;
    }
    if (!RegisterClasses()) {
        std::fprintf(stderr, "window-lab: cannot register the window classes\n");
        return 1;
    }
    Lab& lab = TheLab();
    // Centres the window in the work area of the monitor that holds (0,0); a 1920x1040 work area
    // at the origin gives (660,320).
    Rect work = GetMonitorInfoForPoint(Point{0, 0}).workArea;
    int x = work.left + (work.width() - kWidth) / 2;
    int y = work.top + (work.height() - kHeight) / 2;
    // Created with a caption as the installer's windows are; the caption
    // goes before the window is shown, so no frame is ever drawn.
    WindowHandle main = CreateWindowEx(0, kMainClass, L"Quibex window lab",
                                       kStylePopup | kStyleCaption | kStyleSysMenu, x, y, kWidth,
                                       kHeight, WindowHandle::None, 0, nullptr);
    if (main == WindowHandle::None) {
        std::fprintf(stderr, "window-lab: cannot create the window\n");
        return 1;
    }
    SetWindowStyle(main, GetWindowStyle(main) & ~kStyleCaption);
    // Frame-changed with no move, size, z-order or activation, so the style change takes effect.
    SetWindowPos(main, kInsertTop, 0, 0, 0, 0,
                 kPosNoMove | kPosNoSize | kPosNoZOrder | kPosNoActivate | kPosFrameChanged);
    SetLogoIcon(main);
    // The installer's skins' shadow; none where layered windows do not blend.
    CWndShadow::Initialize(0);
    // The shadow is set up only when Create succeeds.
    if (lab.shadow.Create(main)) {
        lab.shadow.SetSize(6);
        lab.shadow.SetSharpness(10);
        lab.shadow.SetDarkness(20);
        lab.shadow.SetPosition(1, 1);
        lab.shadow.SetColor(0x26003B76);
    }
    // Created with kEditId so that its notifications reach MainProc, and placed at kEditBox.
    lab.edit = CreateWindowEx(
        0, kEditClassName, L"", kStyleChild | kStyleVisible | kEditAutoHScroll, kEditBox.left,
        kEditBox.top, kEditBox.width(), kEditBox.height(), main, kEditId, nullptr);
    // Static so that the font lives until the program ends; only its address is sent.
    static const Font editFont(FontAttributes{L"微软雅黑", 15});
    SendMessage(lab.edit, kMsgSetFont, reinterpret_cast<WParam>(&editFont), 0);
    SendMessage(lab.edit, kEditSetMargins, kEditMarginLeft | kEditMarginRight, MakeLParam(4, 4));
    ShowWindow(main, kShowNormal);
    // The animation starts after the window is shown.
    SetTimer(main, kAnimationTimer, kAnimationMs);

    std::atomic<bool> stop{false};
    // Ten steps, 100 ms apart, posting 10, 20 and so on up to 100 percent, with lParam true only
    // on step 10. stop is checked before each step, so the thread ends early once main sets it.
    std::thread worker([main, &stop] {
        for (int step = 1; step <= kWorkerSteps && !stop; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            PostMessage(main, kWorkerProgress, static_cast<WParam>(step * 100 / kWorkerSteps),
                        step == kWorkerSteps);
        }
    });

    int exitCode = 0;
    Message m;
    for (;;) {
        int got = GetMessage(m);
        if (got <= 0) {
            exitCode = static_cast<int>(m.wParam);
            break;
        }
        // Input is printed before dispatch, so its line comes ahead of anything the handler says.
        PrintInput(m);
        TranslateMessage(m);
        DispatchMessage(m);
        // Checked after every message once the worker has finished and either option was given.
        if (lab.workerDone && (quitWhenDone || !screenshot.empty())) {
            if (!screenshot.empty()) {
                // Dispatches the messages still queued, among them the last progress repaint,
                // before the screen is saved.
                DispatchPendingMessages();
                if (!headless::SaveScreenPng(screenshot)) {
                    std::fprintf(
                        stderr, "window-lab: cannot save %s (the headless backend saves screens)\n",
                        screenshot.c_str());
                    exitCode = 1;
                } else {
                    Say("screenshot " + screenshot);
                }
            }
            // Destroying the window leads through kMsgDestroy to the quit that ends this loop.
            DestroyWindow(main);
        }
    }
    // Set before the join, so the worker stops after its current sleep at most.
    stop = true;
    worker.join();
    Say("closed");
    return exitCode;
}
