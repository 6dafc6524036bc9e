#pragma once
// The window system's shared state: classes, window records, the per-thread
// queues and the input state. One process-wide instance; its mutex guards
// everything here except the queues (each has its own mutex, always taken
// after the system's). Window procedures are never called with either held.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/ui/Backend.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Region.h"
#include "platform/ui/Surface.h"
#include "platform/ui/Ui.h"
#include "platform/ui/Window.h"

namespace platform::ui::detail {

using Clock = std::chrono::steady_clock;

struct ThreadQueue;

struct WindowRecord {
    WindowHandle handle = WindowHandle::None;
    std::shared_ptr<const WindowClass> windowClass;
    WindowProc procedure = nullptr;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::wstring title;
    LParam userData = 0;
    std::intptr_t id = 0;
    WindowHandle parent = WindowHandle::None;
    WindowHandle owner = WindowHandle::None;
    std::vector<WindowHandle> children;  // bottom first
    Rect rect;          // screen coordinates, or parent client coordinates for a child
    Rect clientInsets;  // client area inside the window rectangle
    Rect restoreRect;
    std::optional<Region> region;  // window coordinates
    Region invalid;                // client coordinates
    bool erase = false;
    Surface surface;  // top-level windows: the whole window's pixels
    Rect dirty;       // surface area waiting to be shown
    NativeId native = 0;
    bool layeredContent = false;  // pixels come from UpdateLayeredWindow
    bool destroying = false;
    bool onScreen = false;  // the display has mapped the native window
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<void> controlState;  // a built-in control's own data
    Surface icons[2];

    bool isChild() const { return (style & kStyleChild) != 0; }
    bool visible() const { return (style & kStyleVisible) != 0; }
    Size clientSize() const {
        return Size{std::max(0, rect.width() - clientInsets.left - clientInsets.right),
                    std::max(0, rect.height() - clientInsets.top - clientInsets.bottom)};
    }
    Rect clientRect() const {
        return Rect::fromSize(0, 0, clientSize().width, clientSize().height);
    }
    // The whole client area waits for painting, and with it the visible
    // children's. With the system lock held.
    void invalidateClient(bool eraseFirst = true);
};

struct Timer {
    WindowHandle window = WindowHandle::None;
    std::uintptr_t id = 0;
    std::uint32_t interval = 0;
    Clock::time_point due;
};

struct SentMessage {
    Message message;
    MessageResult result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

using QueueItem = std::variant<Message, MouseEvent, KeyEvent>;

struct ThreadQueue {
    ThreadQueue();
    ~ThreadQueue();
    void wake();
    void drainWake();

    std::mutex mutex;
    std::condition_variable replied;  // replies and messages sent to this thread
    std::deque<QueueItem> items;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    bool alive = true;
    int wakeFd = -1;
    std::thread::id thread;
    std::uint32_t lastMessageTime = 0;
    Point lastMessagePoint;
};

struct InputState {
    WindowHandle active = WindowHandle::None;
    WindowHandle focus = WindowHandle::None;
    WindowHandle capture = WindowHandle::None;
    WindowHandle mouseWindow = WindowHandle::None;  // under the pointer at the last move
    struct Tracking {
        WindowHandle window = WindowHandle::None;
        unsigned flags = 0;
        std::uint32_t hoverTime = 400;
        Clock::time_point hoverDue;
        Point hoverAnchor;  // screen
        bool hoverArmed = false;
    } tracking;
    Point cursor;
    CursorShape cursorShape = CursorShape::Arrow;
    bool keys[256] = {};
    struct LastPress {
        WindowHandle window = WindowHandle::None;
        MouseButton button = MouseButton::None;
        std::uint32_t time = 0;
        Point point;
        bool valid = false;
    } lastPress;
    struct MoveLoop {
        WindowHandle window = WindowHandle::None;
        Point startCursor;
        Rect startRect;
        bool active = false;
    } move;
};

struct System {
    std::recursive_mutex mutex;
    std::unique_ptr<Backend> backend;
    BackendKind kind = BackendKind::Headless;
    std::thread::id uiThread;
    std::map<std::wstring, std::shared_ptr<const WindowClass>> classes;  // lower-case names
    std::unordered_map<WindowHandle, std::unique_ptr<WindowRecord>> windows;
    std::unordered_map<NativeId, WindowHandle> natives;
    std::vector<WindowHandle> zorder;  // top-level windows, front first
    std::uintptr_t nextHandle = 0x10000;
    InputState input;
    std::wstring clipboard;  // the headless clipboard
};

System& Sys();
using Lock = std::unique_lock<std::recursive_mutex>;

// Starts the layer when it is not running; exits the process when it cannot.
Backend& EnsureUi();
// The display scale when it has been chosen, else 1; never starts anything,
// safe on any thread.
double DisplayScaleIfChosen();
std::shared_ptr<ThreadQueue> CurrentQueue();

// With the system lock held.
WindowRecord* Find(WindowHandle window);
WindowRecord* FindRoot(WindowRecord* record);
bool IsWithin(WindowHandle ancestor, WindowHandle window);  // ancestor or itself
bool IsEffectivelyEnabled(const WindowRecord* record);      // it and its ancestors
bool IsEffectivelyVisible(const WindowRecord* record);
Point ClientOriginOnScreen(const WindowRecord* record);
Point ClientOriginInSurface(const WindowRecord* record);
// The client origin kMsgMove reports: in the parent's client area for a
// child, on the screen for a top-level window.
Point ReportedClientOrigin(const WindowRecord* record);
WindowHandle DeepestChildAt(WindowRecord* top, Point screen);
std::wstring Lowered(std::wstring_view text);

// Without locks held.
MessageResult Send(WindowHandle window, MessageId message, WParam wParam = 0, LParam lParam = 0);
void PostRaw(const std::shared_ptr<ThreadQueue>& queue, QueueItem item);
std::uint32_t NowTicks();

// Activation and focus (Focus.cpp).
void Activate(WindowHandle top, bool byClick, bool fromServer);
void ActivateNext(WindowHandle leaving);
void RestackBackend();

// Placement (Placement.cpp).
bool SetPosition(WindowHandle window, WindowHandle insertAfter, Rect newRect, unsigned flags,
                 bool fromServer);

// Painting (Paint.cpp).
void InvalidateInternal(WindowHandle window, const Region& clientRegion, bool erase);
void InvalidateParentArea(WindowRecord* child, const Rect& rectInParentClient);
WindowHandle FindWindowToPaint(std::thread::id thread, WindowHandle filter);
void PresentDirty(std::thread::id thread);

// Input (Input.cpp): turns raw input into messages, on the owning thread.
std::vector<Message> CookMouse(const MouseEvent& event);
std::vector<Message> CookKey(const KeyEvent& event);
void CheckHover();
bool HoverPending(Clock::time_point& due);
BackendEvents& EventSink();

// Timers of a destroyed window go with it (Queue.cpp).
void DropTimers(WindowRecord* record);

// The edit control's class (Edit.cpp).
void RegisterEditClass();

}  // namespace platform::ui::detail
