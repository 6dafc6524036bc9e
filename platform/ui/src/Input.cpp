// Raw input from a backend becomes window messages when the owning thread
// takes it from its queue: hit testing, capture, activation by click, double
// clicks, leave and hover tracking, key messages and the caption drag.

#include <cstdlib>
#include <optional>

#include "WindowSystem.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

using namespace detail;

namespace {

// Two presses count as a double click within 500 time units and within 2 pixels on each axis;
// hover is re-armed only after a move of more than 2 pixels.
constexpr std::uint32_t kDoubleClickTime = 500;
constexpr int kDoubleClickDistance = 2;
constexpr int kHoverDistance = 2;

struct ButtonMessages {
    MessageId down, up, doubleClick, ncDown, ncUp, ncDoubleClick;
};

// Left, and any button not listed such as None, gets the left-button set.
ButtonMessages MessagesFor(MouseButton button) {
    switch (button) {
        case MouseButton::Right:
            return {kMsgRButtonDown,   kMsgRButtonUp,   kMsgRButtonDoubleClick,
                    kMsgNcRButtonDown, kMsgNcRButtonUp, 0xA6};
        case MouseButton::Middle:
            return {kMsgMButtonDown, kMsgMButtonUp, kMsgMButtonDoubleClick, 0xA7, 0xA8, 0xA9};
        default:
            return {kMsgLButtonDown,   kMsgLButtonUp,   kMsgLButtonDoubleClick,
                    kMsgNcLButtonDown, kMsgNcLButtonUp, kMsgNcLButtonDoubleClick};
    }
}

// None yields 0, which RecordMouseState takes to mean that no button key changes.
unsigned KeyFor(MouseButton button) {
    switch (button) {
        case MouseButton::Left:
            return kKeyLButton;
        case MouseButton::Right:
            return kKeyRButton;
        case MouseButton::Middle:
            return kKeyMButton;
        default:
            return 0;
    }
}

// With the system lock held.
WParam MouseKeyState() {
    const bool* keys = Sys().input.keys;
    WParam w = 0;
    w |= keys[kKeyLButton] ? kMouseKeyLButton : 0;
    w |= keys[kKeyRButton] ? kMouseKeyRButton : 0;
    w |= keys[kKeyMButton] ? kMouseKeyMButton : 0;
    w |= keys[kKeyShift] ? kMouseKeyShift : 0;
    w |= keys[kKeyControl] ? kMouseKeyControl : 0;
    return w;
}

// Each raw event overwrites the key table's modifiers and buttons with the backend's view,
// whatever earlier events recorded.
void ApplyModifiers(const InputModifiers& m) {
    bool* keys = Sys().input.keys;
    keys[kKeyShift] = m.shift;
    keys[kKeyControl] = m.control;
    keys[kKeyMenu] = m.alt;
    keys[kKeyLButton] = m.left;
    keys[kKeyRButton] = m.right;
    keys[kKeyMButton] = m.middle;
}

Message Make(WindowHandle window, MessageId message, WParam wParam, LParam lParam,
             std::uint32_t time, Point point) {
    return Message{window, message, wParam, lParam, time, point};
}

// Where a mouse event goes: the window under the pointer or the one that
// captured the mouse, and the part of it the pointer is over.
struct MouseTarget {
    WindowHandle window = WindowHandle::None;
    bool captured = false;
    MessageResult hit = kHitClient;
};

// How the event reads at its target.
struct PointerContext {
    WindowHandle root = WindowHandle::None;
    bool enabled = true;
    bool inClient = true;  // client messages, else non-client ones
    Point client;
    WParam keys = 0;
    bool doubleClicks = false;  // the class asks for double clicks
};

// With the system lock held: the pointer's place, modifiers and buttons.
void RecordMouseState(InputState& in, const MouseEvent& ev) {
    if (ev.action != MouseAction::Leave) {
        in.cursor = ev.screen;
    }
    ApplyModifiers(ev.modifiers);
    if (unsigned k = KeyFor(ev.button); k != 0) {
        if (ev.action == MouseAction::Press) {
            in.keys[k] = true;
        } else if (ev.action == MouseAction::Release) {
            in.keys[k] = false;
        }
    }
}

// With the system lock held: during a caption drag the pointer moves the
// window and the left button's release ends the drag. True when the event
// belonged to the drag (the lock is then released).
bool FollowMoveLoop(Lock& lock, const MouseEvent& ev) {
    InputState& in = Sys().input;
    if (!in.move.active) {
        return false;
    }
    WindowHandle w = in.move.window;
    if (ev.action == MouseAction::Move) {
        Rect moved = in.move.startRect.offsetBy(ev.screen.x - in.move.startCursor.x,
                                                ev.screen.y - in.move.startCursor.y);
        lock.unlock();
        SetPosition(w, kInsertTop, moved, kPosNoZOrder | kPosNoActivate | kPosNoSize, false);
    } else if (ev.action == MouseAction::Release && ev.button == MouseButton::Left) {
        in.move.active = false;
        lock.unlock();
        Send(w, kMsgExitSizeMove);
    }
    return true;
}

// With the system lock held: the pointer is now over `window` (none: it
// left our windows). The window it left gets its mouse-leave when it
// tracks leaving.
void PointerOver(InputState& in, WindowHandle window, std::uint32_t time, Point at,
                 std::vector<Message>& out) {
    WindowHandle old = std::exchange(in.mouseWindow, window);
    if (old != WindowHandle::None && in.tracking.window == old &&
        (in.tracking.flags & kTrackLeave) != 0) {
        out.push_back(Make(old, kMsgMouseLeave, 0, 0, time, at));
        in.tracking = InputState::Tracking{};
    }
}

// With the system lock held: the capturing window, else the deepest
// visible window under the pointer; none outside our windows and their shapes.
std::optional<MouseTarget> TargetOf(const MouseEvent& ev) {
    System& s = Sys();
    if (s.input.capture != WindowHandle::None) {
        return MouseTarget{s.input.capture, true, kHitClient};
    }
    auto it = s.natives.find(ev.native);
    WindowRecord* top = it == s.natives.end() ? nullptr : Find(it->second);
    if (top == nullptr || !IsEffectivelyVisible(top)) {
        return std::nullopt;
    }
    if (top->region &&
        !top->region->contains({ev.screen.x - top->rect.left, ev.screen.y - top->rect.top})) {
        return std::nullopt;
    }
    return MouseTarget{DeepestChildAt(top, ev.screen), false, kHitClient};
}

// Without locks: asks the target what is under the pointer; a transparent
// part hands the question to the parent. False when no window answers.
bool HitTest(MouseTarget& target, Point screen) {
    target.hit = Send(target.window, kMsgNcHitTest, 0, LParamFromPoint(screen));
    while (target.hit == kHitTransparent) {
        target.window = GetParentWindow(target.window);
        if (target.window == WindowHandle::None) {
            return false;
        }
        target.hit = Send(target.window, kMsgNcHitTest, 0, LParamFromPoint(screen));
    }
    return true;
}

// The pointer reaches the target: leave and hover tracking follow it.
// None when the target is gone.
std::optional<PointerContext> EnterTarget(const MouseTarget& target, const MouseEvent& ev,
                                          std::vector<Message>& out) {
    Lock lock(Sys().mutex);
    InputState& in = Sys().input;
    WindowRecord* r = Find(target.window);
    if (r == nullptr) {
        return std::nullopt;
    }
    PointerContext context;
    context.root = FindRoot(r)->handle;
    if (!IsEffectivelyEnabled(r)) {
        context.enabled = false;
        return context;
    }
    // Leave tracking watches the client area: the pointer leaves it for
    // another window or for this one's caption, borders or buttons.
    const bool onNonClient = target.hit != kHitClient;
    if (in.mouseWindow != target.window || onNonClient) {
        PointerOver(in, target.window, ev.time, ev.screen, out);
    }
    auto& t = in.tracking;
    // Hover is re-armed only after a move of more than 2 pixels from its anchor; with the anchor
    // at (10,10), a move to (13,10) resets the anchor and the due time.
    if (t.window == target.window && (t.flags & kTrackHover) != 0 &&
        (std::abs(ev.screen.x - t.hoverAnchor.x) > kHoverDistance ||
         std::abs(ev.screen.y - t.hoverAnchor.y) > kHoverDistance)) {
        t.hoverAnchor = ev.screen;
        t.hoverDue = Clock::now() + std::chrono::milliseconds(t.hoverTime);
        t.hoverArmed = true;
    }
    Point origin = ClientOriginOnScreen(r);
    context.client = Point{ev.screen.x - origin.x, ev.screen.y - origin.y};
    context.keys = MouseKeyState();
    context.doubleClicks = (r->windowClass->style & kClassDoubleClicks) != 0;
    // A captured pointer always gets client messages, even over the caption.
    context.inClient = target.hit == kHitClient || target.captured;
    return context;
}

// The client message with keys and client point, or the non-client one
// with the hit and the screen point.
Message PointerMessage(const MouseEvent& ev, const MouseTarget& target,
                       const PointerContext& context, MessageId client, MessageId nonClient) {
    if (context.inClient) {
        return Make(target.window, client, context.keys, LParamFromPoint(context.client), ev.time,
                    ev.screen);
    }
    return Make(target.window, nonClient, static_cast<WParam>(target.hit),
                LParamFromPoint(ev.screen), ev.time, ev.screen);
}

// No set-cursor message is sent while the mouse is captured.
void SendSetCursor(const MouseTarget& target, MessageId mouseMessage) {
    if (!target.captured) {
        Send(target.window, kMsgSetCursor, static_cast<WParam>(target.window),
             MakeLParam(static_cast<int>(target.hit), static_cast<int>(mouseMessage)));
    }
}

void CookMove(const MouseEvent& ev, const MouseTarget& target, const PointerContext& context,
              std::vector<Message>& out) {
    SendSetCursor(target, kMsgMouseMove);
    out.push_back(PointerMessage(ev, target, context, kMsgMouseMove, kMsgNcMouseMove));
}

// A press on an inactive window asks it whether to activate; false when
// the window eats the press.
bool ActivateByPress(const MouseTarget& target, const PointerContext& context, MessageId down) {
    if (target.captured || GetActiveWindow() == context.root) {
        return true;
    }
    MessageResult answer = Send(target.window, kMsgMouseActivate, static_cast<WParam>(context.root),
                                MakeLParam(static_cast<int>(target.hit), static_cast<int>(down)));
    if (answer == kMouseActivate || answer == kMouseActivateAndEat || answer == 0) {
        Activate(context.root, true, false);
    }
    return answer != kMouseActivateAndEat && answer != kMouseNoActivateAndEat;
}

// A second quick press near the first on the same window and button; a
// double click starts counting anew.
bool IsDoubleClick(const MouseEvent& ev, const MouseTarget& target, const PointerContext& context) {
    Lock lock(Sys().mutex);
    auto& last = Sys().input.lastPress;
    const bool isDouble = last.valid && last.window == target.window && last.button == ev.button &&
                          ev.time - last.time <= kDoubleClickTime &&
                          std::abs(ev.screen.x - last.point.x) <= kDoubleClickDistance &&
                          std::abs(ev.screen.y - last.point.y) <= kDoubleClickDistance &&
                          (context.doubleClicks || !context.inClient);
    if (isDouble) {
        last.valid = false;
    } else {
        last = InputState::LastPress{target.window, ev.button, ev.time, ev.screen, true};
    }
    return isDouble;
}

void CookPress(const MouseEvent& ev, const MouseTarget& target, const PointerContext& context,
               std::vector<Message>& out) {
    ButtonMessages names = MessagesFor(ev.button);
    const MessageId down = context.inClient ? names.down : names.ncDown;
    // An eaten press sends no set-cursor message and is not remembered for double clicks.
    if (!ActivateByPress(target, context, down)) {
        return;
    }
    SendSetCursor(target, down);
    if (IsDoubleClick(ev, target, context)) {
        out.push_back(PointerMessage(ev, target, context, names.doubleClick, names.ncDoubleClick));
    } else {
        out.push_back(PointerMessage(ev, target, context, names.down, names.ncDown));
    }
}

// Receives raw backend events. Mouse and key events are posted unchanged to the queue of the
// thread owning the target window; that thread later turns them into messages with CookMouse and
// CookKey. Window-level notifications become posted messages or position changes.
class Sink : public BackendEvents {
public:
    void mouse(const MouseEvent& event) override {
        std::shared_ptr<ThreadQueue> queue;
        {
            System& s = Sys();
            Lock lock(s.mutex);
            WindowRecord* r = nullptr;
            // A window being dragged takes the event first, then the capture window, then the
            // window of the event's native id. The calling thread's queue is used when none of
            // them exists.
            if (s.input.move.active) {
                r = Find(s.input.move.window);
            }
            if (r == nullptr) {
                r = Find(s.input.capture);
            }
            if (r == nullptr) {
                auto it = s.natives.find(event.native);
                r = it == s.natives.end() ? nullptr : Find(it->second);
            }
            queue = r ? r->queue : CurrentQueue();
        }
        PostRaw(queue, event);
    }

    void key(const KeyEvent& event) override {
        std::shared_ptr<ThreadQueue> queue;
        {
            System& s = Sys();
            Lock lock(s.mutex);
            // Keys go to the focus window's thread, else to the active window's thread.
            WindowRecord* r = Find(s.input.focus);
            if (r == nullptr) {
                r = Find(s.input.active);
            }
            queue = r ? r->queue : CurrentQueue();
        }
        PostRaw(queue, event);
    }

    void closeRequested(NativeId native) override {
        WindowHandle h = Lookup(native);
        if (h != WindowHandle::None) {
            // The window receives a close system command rather than being closed directly.
            PostMessage(h, kMsgSysCommand, kSysCommandClose, 0);
        }
    }

    void configured(NativeId native, const Rect& screenRect) override {
        WindowHandle h = Lookup(native);
        // Nothing happens when the window is already at the reported rect.
        if (h != WindowHandle::None && GetWindowRect(h) != screenRect) {
            SetPosition(h, kInsertTop, screenRect, kPosNoZOrder | kPosNoActivate, true);
        }
    }

    void focusChanged(NativeId native, bool focused) override {
        WindowHandle h = Lookup(native);
        if (h == WindowHandle::None) {
            return;
        }
        if (focused) {
            Activate(h, false, true);
        } else if (GetActiveWindow() == h) {
            Activate(WindowHandle::None, false, true);
        }
    }

    void exposed(NativeId native, const Rect& windowRect) override {
        System& s = Sys();
        Lock lock(s.mutex);
        auto it = s.natives.find(native);
        if (it == s.natives.end()) {
            return;
        }
        if (WindowRecord* r = Find(it->second)) {
            // The exposed rect is clipped to the surface before it joins the dirty area.
            r->dirty = r->dirty.united(
                windowRect.intersected(Rect{0, 0, r->surface.width(), r->surface.height()}));
        }
    }

    void mapped(NativeId native, bool onScreen) override {
        const WindowHandle h = Lookup(native);
        if (h == WindowHandle::None) {
            return;
        }
        bool restoredByOthers = false;
        {
            System& s = Sys();
            Lock lock(s.mutex);
            WindowRecord* r = Find(h);
            // A report that matches the current on-screen state is ignored.
            if (r == nullptr || r->onScreen == onScreen) {
                return;
            }
            r->onScreen = onScreen;
            restoredByOthers = onScreen && (r->style & kStyleMinimize) != 0;
        }
        // Messages are posted only after the lock is released.
        if (restoredByOthers) {
            // The window manager restored it (a task bar, another instance):
            // the window learns it as if it had been asked.
            PostMessage(h, kMsgSysCommand, kSysCommandRestore, 0);
        }
        PostMessage(h, kMsgOnScreenChanged, onScreen ? 1 : 0, 0);
    }

private:
    static WindowHandle Lookup(NativeId native) {
        System& s = Sys();
        Lock lock(s.mutex);
        auto it = s.natives.find(native);
        return it == s.natives.end() ? WindowHandle::None : it->second;
    }
};

}  // namespace

namespace detail {

// One sink for the whole process, created on first use.
BackendEvents& EventSink() {
    static Sink sink;
    return sink;
}

std::vector<Message> CookMouse(const MouseEvent& ev) {
    std::vector<Message> out;
    MouseTarget target;
    {
        Lock lock(Sys().mutex);
        InputState& in = Sys().input;
        // State is recorded before drag handling, so buttons and modifiers stay current even for
        // events the drag swallows.
        RecordMouseState(in, ev);
        if (FollowMoveLoop(lock, ev)) {
            return out;
        }
        if (ev.action == MouseAction::Leave) {
            PointerOver(in, WindowHandle::None, ev.time, in.cursor, out);
            return out;
        }
        std::optional<MouseTarget> found = TargetOf(ev);
        if (!found) {
            return out;
        }
        target = *found;
    }
    // HitTest runs without the lock, because it sends messages to window procedures.
    if (!target.captured && !HitTest(target, ev.screen)) {
        return out;
    }
    std::optional<PointerContext> context = EnterTarget(target, ev, out);
    if (!context) {
        return out;
    }
    if (!context->enabled) {
        if (ev.action == MouseAction::Press) {
            // A press on a window waiting for its modal window brings that one up.
            Activate(context->root, true, false);
        }
        return out;
    }
    switch (ev.action) {
        case MouseAction::Move:
            CookMove(ev, target, *context, out);
            break;
        case MouseAction::Press:
            CookPress(ev, target, *context, out);
            break;
        case MouseAction::Release: {
            ButtonMessages names = MessagesFor(ev.button);
            out.push_back(PointerMessage(ev, target, *context, names.up, names.ncUp));
            break;
        }
        case MouseAction::Wheel:
            // The wheel message packs the key flags and the delta into wParam and carries the
            // screen point, not a client point.
            out.push_back(Make(target.window, kMsgMouseWheel,
                               MakeWParam(static_cast<unsigned>(context->keys),
                                          static_cast<unsigned>(ev.wheelDelta)),
                               LParamFromPoint(ev.screen), ev.time, ev.screen));
            break;
        case MouseAction::Leave:
            break;
    }
    return out;
}

std::vector<Message> CookKey(const KeyEvent& ev) {
    System& s = Sys();
    InputState& in = s.input;
    std::vector<Message> out;
    Lock lock(s.mutex);
    ApplyModifiers(ev.modifiers);
    // Only the low byte indexes the key table, so 0x1A0 becomes 0xA0.
    unsigned vk = ev.virtualKey & 0xFF;
    bool wasDown = in.keys[vk];
    in.keys[vk] = ev.down;
    // A left or right variant also sets the generic key, so the sys test and the flags see it.
    if (vk == kKeyLShift || vk == kKeyRShift) {
        in.keys[kKeyShift] = ev.down;
    } else if (vk == kKeyLControl || vk == kKeyRControl) {
        in.keys[kKeyControl] = ev.down;
    } else if (vk == kKeyLMenu || vk == kKeyRMenu) {
        in.keys[kKeyMenu] = ev.down;
    }
    WindowHandle target = in.focus;
    bool noFocus = target == WindowHandle::None;
    if (noFocus) {
        target = in.active;
    }
    WindowRecord* r = Find(target);
    if (r == nullptr || !IsEffectivelyEnabled(r)) {
        return out;
    }
    bool alt = in.keys[kKeyMenu] || vk == kKeyMenu;
    bool control = in.keys[kKeyControl];
    // With no focus window the active window gets system key messages; alt without control and F10
    // also make them system keys.
    bool sys = (alt && !control) || vk == kKeyF10 || noFocus;
    MessageId message =
        ev.down ? (sys ? kMsgSysKeyDown : kMsgKeyDown) : (sys ? kMsgSysKeyUp : kMsgKeyUp);
    // The low bits hold a repeat count of 1 and bits 16 to 23 hold the scan code. Was-down is set
    // for repeats and for every release, and released is set on key up.
    std::uint32_t flags = 1u | ((ev.scanCode & 0xFFu) << 16) |
                          (ev.extended ? kKeyFlagExtended : 0u) | (alt ? kKeyFlagAltDown : 0u) |
                          ((wasDown || !ev.down) ? kKeyFlagWasDown : 0u) |
                          (ev.down ? 0u : kKeyFlagReleased);
    Message m = Make(target, message, vk, static_cast<LParam>(static_cast<std::int32_t>(flags)),
                     ev.time, in.cursor);
    if (ev.down) {
        m.keyCharCount = std::min<std::uint8_t>(ev.charCount, 4);
        for (int i = 0; i < m.keyCharCount; ++i) {
            m.keyChars[i] = ev.chars[i];
        }
        // Control plus a letter with no text yields the control character, letter minus 'A' plus
        // 1, so Ctrl+C gives 3.
        if (m.keyCharCount == 0 && control && !alt && vk >= 'A' && vk <= 'Z') {
            m.keyChars[0] = static_cast<char16_t>(vk - 'A' + 1);
            m.keyCharCount = 1;
        }
    }
    out.push_back(m);
    return out;
}

// Hover fires once. The armed state and the hover flag are cleared even when the pointer has moved
// to another window, in which case nothing is posted. Tracking is dropped entirely unless leave is
// still wanted.
void CheckHover() {
    System& s = Sys();
    WindowHandle window = WindowHandle::None;
    WParam keys = 0;
    Point client;
    {
        Lock lock(s.mutex);
        auto& t = s.input.tracking;
        if (t.window == WindowHandle::None || (t.flags & kTrackHover) == 0 || !t.hoverArmed ||
            Clock::now() < t.hoverDue) {
            return;
        }
        WindowRecord* r = Find(t.window);
        t.hoverArmed = false;
        t.flags &= ~kTrackHover;
        if (r == nullptr || s.input.mouseWindow != t.window) {
            return;
        }
        window = t.window;
        keys = MouseKeyState();
        Point origin = ClientOriginOnScreen(r);
        client = Point{s.input.cursor.x - origin.x, s.input.cursor.y - origin.y};
        if ((t.flags & kTrackLeave) == 0) {
            t.window = WindowHandle::None;
        }
    }
    // The message is posted after the lock is released.
    PostMessage(window, kMsgMouseHover, keys, LParamFromPoint(client));
}

// Gives the time at which CheckHover would fire, or false when no hover is armed.
bool HoverPending(Clock::time_point& due) {
    Lock lock(Sys().mutex);
    auto& t = Sys().input.tracking;
    if (t.window == WindowHandle::None || (t.flags & kTrackHover) == 0 || !t.hoverArmed) {
        return false;
    }
    due = t.hoverDue;
    return true;
}

}  // namespace detail

}  // namespace platform::ui
