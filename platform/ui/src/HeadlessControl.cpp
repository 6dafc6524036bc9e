// Injected input and pictures of windows for the headless backend.

#include "platform/ui/Headless.h"

#include "WindowSystem.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Window.h"

namespace platform::ui::headless {

using namespace platform::ui::detail;

namespace {

// Input state shared by all injected events: the current modifier and button flags, and the last
// screen point the pointer was sent to.
struct Injector {
    InputModifiers modifiers;
    Point pointer;
};

Injector& State() {
    static Injector injector;
    return injector;
}

// Every injection entry point checks this first and returns false when no headless backend is
// installed.
bool Active() {
    System& s = Sys();
    Lock lock(s.mutex);
    return s.backend && s.kind == BackendKind::Headless;
}

// The native window a real pointer at that screen point would reach.
NativeId NativeAt(WindowHandle fallback, Point screen) {
    // Targets the root of the window under the point; when nothing of ours is there, it falls back
    // to the root of the given window, and 0 when neither has one.
    System& s = Sys();
    WindowHandle under = WindowFromPoint(screen);
    Lock lock(s.mutex);
    WindowRecord* r = FindRoot(Find(under));
    if (r == nullptr) {
        r = FindRoot(Find(fallback));
    }
    return r ? r->native : 0;
}

bool SendMouse(WindowHandle window, Point client, MouseAction action, MouseButton button, int delta,
               std::uint32_t time) {
    if (!Active() || !IsWindow(window)) {
        return false;
    }
    Injector& st = State();
    Point screen = ClientToScreen(window, client);
    st.pointer = screen;
    MouseEvent ev;
    ev.native = NativeAt(window, screen);
    ev.screen = screen;
    ev.action = action;
    ev.button = button;
    ev.wheelDelta = delta;
    // Modifiers are copied before this event's own button is recorded below, so a left press
    // reports left up and the events after it report left down.
    ev.modifiers = st.modifiers;
    // A time of 0 stands for now.
    ev.time = time != 0 ? time : NowTicks();
    EventSink().mouse(ev);
    bool down = action == MouseAction::Press;
    if (action == MouseAction::Press || action == MouseAction::Release) {
        switch (button) {
            case MouseButton::Left:
                st.modifiers.left = down;
                break;
            case MouseButton::Right:
                st.modifiers.right = down;
                break;
            case MouseButton::Middle:
                st.modifiers.middle = down;
                break;
            default:
                break;
        }
    }
    return true;
}

// Left, and any button not listed, becomes the left mouse button.
MouseButton ToMouse(Button b) {
    switch (b) {
        case Button::Right:
            return MouseButton::Right;
        case Button::Middle:
            return MouseButton::Middle;
        default:
            return MouseButton::Left;
    }
}

bool SendKey(unsigned vk, bool down, std::u16string_view chars) {
    if (!Active()) {
        return false;
    }
    Injector& st = State();
    KeyEvent ev;
    ev.virtualKey = vk;
    // The scan code simply repeats the virtual key.
    ev.scanCode = vk;
    ev.down = down;
    ev.modifiers = st.modifiers;
    ev.time = NowTicks();
    // At most four UTF-16 units are carried with the key.
    for (char16_t c : chars.substr(0, 4)) {
        ev.chars[ev.charCount++] = c;
    }
    EventSink().key(ev);
    bool* flag = nullptr;
    // Both side-specific keys and the generic key set one shared flag. As with mouse buttons, it
    // changes only after the event is sent, so the shift press itself still reports shift up.
    if (vk == kKeyShift || vk == kKeyLShift || vk == kKeyRShift) {
        flag = &st.modifiers.shift;
    } else if (vk == kKeyControl || vk == kKeyLControl || vk == kKeyRControl) {
        flag = &st.modifiers.control;
    } else if (vk == kKeyMenu || vk == kKeyLMenu || vk == kKeyRMenu) {
        flag = &st.modifiers.alt;
    }
    if (flag != nullptr) {
        *flag = down;
    }
    return true;
}

// Copies a window's pixels, clearing those outside its region.
bool CopyMasked(const WindowRecord* r, Surface& out) {
    out = Surface(r->surface.width(), r->surface.height());
    for (int y = 0; y < out.height(); ++y) {
        const std::uint32_t* in = r->surface.row(y);
        std::uint32_t* dst = out.row(y);
        for (int x = 0; x < out.width(); ++x) {
            if (!r->region || r->region->contains({x, y})) {
                dst[x] = in[x];
            }
        }
    }
    return true;
}

// Each channel, alpha included, is the source plus the destination scaled by the source's
// remaining transparency, which is the source-over rule for premultiplied pixels. The +0x80 and
// t>>8 terms make an exact division by 255: with source alpha 0x80, inverse is 127, and a
// destination of 200 gives t=25528, (25528+99)>>8 = 100, so the result is s+100, capped at 255.
std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
    std::uint32_t inverse = 255 - (src >> 24);
    auto channel = [&](int shift) {
        std::uint32_t s = (src >> shift) & 0xFF;
        std::uint32_t d = (dst >> shift) & 0xFF;
        std::uint32_t t = d * inverse + 0x80;
        return std::min<std::uint32_t>(255, s + ((t + (t >> 8)) >> 8));
    };
    return (channel(24) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

}  // namespace

bool MoveMouse(WindowHandle window, Point client, std::uint32_t time) {
    return SendMouse(window, client, MouseAction::Move, MouseButton::None, 0, time);
}

bool PressButton(WindowHandle window, Point client, Button button, std::uint32_t time) {
    return SendMouse(window, client, MouseAction::Press, ToMouse(button), 0, time);
}

bool ReleaseButton(WindowHandle window, Point client, Button button, std::uint32_t time) {
    return SendMouse(window, client, MouseAction::Release, ToMouse(button), 0, time);
}

bool Click(WindowHandle window, Point client, Button button) {
    // Each step runs only if the one before succeeded.
    return MoveMouse(window, client) && PressButton(window, client, button) &&
           ReleaseButton(window, client, button);
}

bool TurnWheel(WindowHandle window, Point client, int delta) {
    return SendMouse(window, client, MouseAction::Wheel, MouseButton::None, delta, 0);
}

bool MouseLeavesScreen() {
    if (!Active()) {
        return false;
    }
    MouseEvent ev;
    ev.action = MouseAction::Leave;
    ev.modifiers = State().modifiers;
    ev.time = NowTicks();
    EventSink().mouse(ev);
    return true;
}

bool PressKey(unsigned virtualKey, std::u16string_view chars) {
    return SendKey(virtualKey, true, chars);
}

bool ReleaseKey(unsigned virtualKey) {
    return SendKey(virtualKey, false, {});
}

bool TapKey(unsigned virtualKey, std::u16string_view chars) {
    return PressKey(virtualKey, chars) && ReleaseKey(virtualKey);
}

bool TypeText(std::u16string_view text) {
    for (char16_t c : text) {
        // Each UTF-16 unit becomes a press and release of kKeyPacket carrying that unit, so a
        // surrogate pair takes two taps.
        if (!TapKey(kKeyPacket, std::u16string_view(&c, 1))) {
            return false;
        }
    }
    return true;
}

bool RequestClose(WindowHandle window) {
    if (!Active()) {
        return false;
    }
    // The native id is copied under the lock and the sink is called after release, because the
    // sink's Lookup takes Sys().mutex itself.
    NativeId native;
    {
        Lock lock(Sys().mutex);
        WindowRecord* r = FindRoot(Find(window));
        if (r == nullptr) {
            return false;
        }
        native = r->native;
    }
    EventSink().closeRequested(native);
    return true;
}

bool CaptureWindow(WindowHandle window, Surface& out) {
    if (!Active()) {
        return false;
    }
    Lock lock(Sys().mutex);
    // Only the root window's surface is copied, whatever child handle is passed.
    WindowRecord* r = FindRoot(Find(window));
    return r != nullptr && CopyMasked(r, out);
}

bool SaveWindowPng(WindowHandle window, const std::string& path) {
    Surface pixels;
    return CaptureWindow(window, pixels) && pixels.savePng(path);
}

bool CaptureScreen(Surface& out, std::uint32_t background) {
    if (!Active()) {
        return false;
    }
    System& s = Sys();
    Lock lock(s.mutex);
    Rect screen = s.backend->screenRect();
    out = Surface(screen.width(), screen.height());
    out.clear(background);
    // zorder is walked from its back, so the entries at its front are painted last and end up on
    // top.
    for (auto it = s.zorder.rbegin(); it != s.zorder.rend(); ++it) {
        WindowRecord* r = Find(*it);
        if (r == nullptr || !IsEffectivelyVisible(r)) {
            continue;
        }
        const bool layered = r->layeredContent;
        for (int y = 0; y < r->surface.height(); ++y) {
            int sy = r->rect.top + y;
            if (sy < 0 || sy >= out.height()) {
                continue;
            }
            const std::uint32_t* in = r->surface.row(y);
            std::uint32_t* dst = out.row(sy);
            for (int x = 0; x < r->surface.width(); ++x) {
                int sx = r->rect.left + x;
                if (sx < 0 || sx >= out.width() || (r->region && !r->region->contains({x, y}))) {
                    continue;
                }
                // Layered windows are blended over what is already drawn; every other pixel is
                // made fully opaque.
                dst[sx] = layered ? Over(in[x], dst[sx]) : (in[x] | 0xFF000000u);
            }
        }
    }
    return true;
}

bool SaveScreenPng(const std::string& path, std::uint32_t background) {
    Surface pixels;
    return CaptureScreen(pixels, background) && pixels.savePng(path);
}

Size ScreenSize() {
    if (!Active()) {
        return Size{};
    }
    Lock lock(Sys().mutex);
    return Sys().backend->screenRect().size();
}

}  // namespace platform::ui::headless
