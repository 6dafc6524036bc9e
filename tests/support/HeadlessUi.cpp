/*
 * Runs tests against the headless UI backend. SetUp forces that backend, starts it, and empties
 * the shared log and handler. Windows of a recording class send every message through
 * RecordingProc, which logs it and offers it to the optional handler before the default
 * processing. MakeWindow tracks the windows it creates so TearDown can destroy them and dispatch
 * what their destruction queues. The query helpers search the log, and RunUntil pumps the thread's
 * queue until a condition holds or time runs out.
 */
#include "HeadlessUi.h"

#include <chrono>

namespace quibex::test {

using namespace platform::ui;

namespace {

MessageResult RecordingProc(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    // Messages are logged before the handler runs, so handled messages appear in the log too.
    HeadlessUi::Log().push_back(Seen{window, message, wParam, lParam});
    MessageResult result = 0;
    auto& handler = HeadlessUi::OnMessage();
    if (handler && handler(window, message, wParam, lParam, result)) {
        return result;
    }
    // When the handler returns false, whatever it wrote to `result` is discarded.
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

void HeadlessUi::SetUp() {
    // This must be set before InitializeUi, which chooses the backend.
    setenv("QUIBEX_UI_BACKEND", "headless", 1);
    UiStartResult started = InitializeUi();
    ASSERT_TRUE(started.ok) << started.message;
    ASSERT_STREQ(ActiveBackendName(), "headless");
    // The log and handler are process-wide statics, so clearing them keeps an earlier test's
    // messages and handler out of this one.
    Log().clear();
    OnMessage() = nullptr;
}

void HeadlessUi::TearDown() {
    // The handler is cleared first, so destruction messages get only the default processing,
    // though they are still logged.
    OnMessage() = nullptr;
    for (WindowHandle w : Made()) {
        DestroyWindow(w);
    }
    Made().clear();
    // Dispatches what the destruction queued, so nothing carries over to the next test.
    DispatchPendingMessages();
}

std::vector<WindowHandle>& HeadlessUi::Made() {
    static std::vector<WindowHandle> made;
    return made;
}

void HeadlessUi::RegisterRecordingClass(const std::wstring& name, std::uint32_t classStyle,
                                        CursorShape cursor) {
    WindowClass c;
    c.name = name;
    c.style = classStyle;
    c.procedure = &RecordingProc;
    c.cursor = cursor;
    c.background = Color::rgb(255, 255, 255);
    RegisterResult result = RegisterWindowClass(c);
    ASSERT_NE(result, RegisterResult::Invalid);
}

WindowHandle HeadlessUi::MakeWindow(const std::wstring& className, Rect rect, std::uint32_t style,
                                    WindowHandle parent, std::uint32_t exStyle, void* createParam) {
    WindowHandle w = CreateWindowEx(exStyle, className, L"test window", style, rect.left, rect.top,
                                    rect.width(), rect.height(), parent, 0, createParam);
    // A failed creation returns None and is not tracked.
    if (w != WindowHandle::None) {
        Made().push_back(w);
    }
    return w;
}

std::vector<Seen>& HeadlessUi::Log() {
    static std::vector<Seen> log;
    return log;
}

HeadlessUi::Handler& HeadlessUi::OnMessage() {
    static Handler handler;
    return handler;
}

std::vector<MessageId> HeadlessUi::MessagesOf(WindowHandle window, MessageId first,
                                              MessageId last) {
    std::vector<MessageId> out;
    for (const Seen& s : Log()) {
        // Both bounds are inclusive, and the defaults cover every message ID.
        if (s.window == window && s.message >= first && s.message <= last) {
            out.push_back(s.message);
        }
    }
    return out;
}

bool HeadlessUi::SawMessage(WindowHandle window, MessageId message) {
    return FirstOf(window, message) != nullptr;
}

// The returned pointer points into the log vector and is valid only until the log grows or is
// cleared.
const Seen* HeadlessUi::FirstOf(WindowHandle window, MessageId message) {
    for (const Seen& s : Log()) {
        if (s.window == window && s.message == message) {
            return &s;
        }
    }
    return nullptr;
}

bool HeadlessUi::RunUntil(const std::function<bool()>& done, int limitMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // A guard timer keeps GetMessage from waiting past the limit.
    std::uintptr_t guard = SetTimer(WindowHandle::None, 0, 50);
    bool ok = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            ok = true;
            break;
        }
        Message m;
        // A quit (0) or an error (negative) ends the loop before the deadline.
        if (GetMessage(m) <= 0) {
            break;
        }
        TranslateMessage(m);
        DispatchMessage(m);
    }
    KillTimer(WindowHandle::None, guard);
    // The final check catches a condition met by the last dispatched message or right at the
    // deadline.
    return ok || done();
}

}  // namespace quibex::test
