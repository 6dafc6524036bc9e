// Per-thread message queues: posting, sending across threads, retrieval,
// timers and the quit message.

#include <poll.h>

#include <algorithm>
#include <vector>

#include "AccessibilityLoop.h"
#include "FirstPaintTasks.h"
#include "WindowSystem.h"
#include "platform/ui/MessageLoop.h"

namespace platform::ui {

using namespace detail;

namespace {

// SetTimer raises shorter intervals to this many milliseconds.
constexpr std::uint32_t kMinimumTimerInterval = 10;
// DispatchPendingMessages stops after this many messages, even when more keep arriving.
constexpr int kMaxPendingDispatch = 100000;

bool InRange(MessageId message, MessageId first, MessageId last) {
    // A range of 0 to 0 means every message; otherwise both ends are included.
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool Matches(const Message& m, WindowHandle filter, MessageId first, MessageId last) {
    if (!InRange(m.message, first, last)) {
        return false;
    }
    // With no filter, any window's message matches. With a filter, its own messages match and,
    // through IsWithin, those of windows within it, checked under the system lock.
    if (filter == WindowHandle::None) {
        return true;
    }
    Lock lock(Sys().mutex);
    return IsWithin(filter, m.window);
}

void CompleteSent(const std::shared_ptr<SentMessage>& sent, MessageResult result) {
    // The result is written under the sender's mutex and the sender is woken, so its wait in
    // SendMessage sees done together with the result.
    std::lock_guard<std::mutex> lock(sent->sender->mutex);
    sent->result = result;
    sent->done = true;
    sent->sender->wake();
}

void ProcessSent(const std::shared_ptr<ThreadQueue>& q) {
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            // One message is taken at a time, and the queue mutex is dropped before the procedure
            // runs, so other threads can keep sending meanwhile.
            std::lock_guard<std::mutex> lock(q->mutex);
            if (q->sent.empty()) {
                return;
            }
            sent = q->sent.front();
            q->sent.pop_front();
        }
        const Message& m = sent->message;
        CompleteSent(sent, Send(m.window, m.message, m.wParam, m.lParam));
    }
}

bool IsUiThread() {
    System& s = Sys();
    Lock lock(s.mutex);
    // True only once a backend exists, and only on the thread recorded as the UI thread.
    return s.backend && s.uiThread == std::this_thread::get_id();
}

void PumpBackend() {
    System& s = Sys();
    Backend* backend;
    {
        Lock lock(s.mutex);
        // The backend pointer is read under the lock; events are dispatched without it.
        backend = s.backend.get();
    }
    if (backend != nullptr) {
        backend->dispatchEvents(EventSink());
    }
}

// Takes the first posted message that matches, turning raw input into
// messages on the way. False when none matches.
bool TakePosted(const std::shared_ptr<ThreadQueue>& q, Message& out, WindowHandle filter,
                MessageId first, MessageId last, bool remove) {
    // index only moves past messages that stay in place. A raw input item is erased and its cooked
    // messages are inserted at the same index, so the first of them is examined on the next pass.
    size_t index = 0;
    for (;;) {
        QueueItem item;
        {
            std::lock_guard<std::mutex> lock(q->mutex);
            if (index >= q->items.size()) {
                return false;
            }
            item = q->items[index];
            if (!std::holds_alternative<Message>(item)) {
                q->items.erase(q->items.begin() + static_cast<std::ptrdiff_t>(index));
            }
        }
        if (const auto* m = std::get_if<Message>(&item)) {
            // Messages for destroyed windows are dropped without advancing; thread messages with
            // no window always survive.
            bool alive = m->window == WindowHandle::None || IsWindow(m->window);
            if (!alive) {
                std::lock_guard<std::mutex> lock(q->mutex);
                q->items.erase(q->items.begin() + static_cast<std::ptrdiff_t>(index));
                continue;
            }
            if (Matches(*m, filter, first, last)) {
                out = *m;
                // Peeking without remove leaves the match where it is.
                if (remove) {
                    std::lock_guard<std::mutex> lock(q->mutex);
                    q->items.erase(q->items.begin() + static_cast<std::ptrdiff_t>(index));
                }
                return true;
            }
            ++index;
            continue;
        }
        std::vector<Message> cooked = std::holds_alternative<MouseEvent>(item)
                                          ? CookMouse(std::get<MouseEvent>(item))
                                          : CookKey(std::get<KeyEvent>(item));
        // When cooking yields no messages, nothing is inserted and the next item slides into the
        // same index.
        std::lock_guard<std::mutex> lock(q->mutex);
        q->items.insert(q->items.begin() + static_cast<std::ptrdiff_t>(index), cooked.begin(),
                        cooked.end());
    }
}

bool TakeTimer(const std::shared_ptr<ThreadQueue>& q, Message& out, WindowHandle filter,
               MessageId first, MessageId last, bool remove, Clock::time_point& nextDue) {
    // An out-of-range filter returns before nextDue is touched, so only other sources bound the
    // wait.
    if (!InRange(kMsgTimer, first, last)) {
        return false;
    }
    auto now = Clock::now();
    std::lock_guard<std::mutex> lock(q->mutex);
    Timer* best = nullptr;
    for (auto& t : q->timers) {
        // The filter matches only a timer's own window, not windows within it.
        bool matches = filter == WindowHandle::None || t.window == filter;
        if (!matches) {
            continue;
        }
        if (t.due <= now && (best == nullptr || t.due < best->due)) {
            best = &t;
        }
        // nextDue drops to the earliest due time of any matching timer, due or not, and that
        // bounds Retrieve's wait.
        nextDue = std::min(nextDue, t.due);
    }
    if (best == nullptr) {
        return false;
    }
    out = Message{};
    out.window = best->window;
    out.message = kMsgTimer;
    out.wParam = best->id;
    out.time = NowTicks();
    if (remove) {
        // The next due time counts from now, not from the missed one: interval 50, due at 100 and
        // taken at 180 gives 230, so late ticks collapse into one message. Without remove, the
        // same timer is returned again.
        best->due = now + std::chrono::milliseconds(best->interval);
    }
    return true;
}

void Wait(const std::shared_ptr<ThreadQueue>& q, Clock::time_point until, bool withBackend) {
    std::vector<pollfd> fds;
    fds.push_back(pollfd{q->wakeFd, POLLIN, 0});
    if (withBackend) {
        int fd = -1;
        {
            Lock lock(Sys().mutex);
            // On the UI thread the backend's event descriptor is polled too, when it has one.
            fd = Sys().backend->eventFd();
        }
        if (fd >= 0) {
            fds.push_back(pollfd{fd, POLLIN, 0});
        }
    }
    int timeout = -1;
    // The remaining time is rounded up by one millisecond and clamped to 0 to 60000, so 12.4 ms
    // left becomes 13. With no deadline, poll waits without limit.
    if (until != Clock::time_point::max()) {
        auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count() + 1;
        timeout = static_cast<int>(std::clamp<long long>(ms, 0, 60000));
    }
    // The accessibility bridge appends its descriptors after ours and reads its results from
    // there.
    const std::size_t ours = fds.size();
    const std::size_t bridge = withBackend ? PrepareAccessibilityPoll(fds, timeout) : 0;
    poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout);
    if (withBackend) {
        FinishAccessibilityPoll(fds.data() + ours, bridge);
    }
    // The wake descriptor is drained whichever descriptor fired.
    q->drainWake();
}

// The common retrieval: 1 message, 0 quit, -1 nothing (when not waiting).
// The queue of the thread that owns `window`, or the calling thread's for no
// window; none for a window that is gone. The caller holds the system lock.
std::shared_ptr<ThreadQueue> QueueOfLocked(WindowHandle window) {
    if (window == WindowHandle::None) {
        // No window means the calling thread's queue.
        return CurrentQueue();
    }
    WindowRecord* r = Find(window);
    return r != nullptr ? r->queue : nullptr;
}

// The quit request, once nothing posted before it is left.
bool TakeQuit(const std::shared_ptr<ThreadQueue>& q, Message& out, MessageId first, MessageId last,
              bool remove) {
    std::lock_guard<std::mutex> lock(q->mutex);
    if (!q->quit || !InRange(kMsgQuit, first, last)) {
        return false;
    }
    out = Message{};
    out.message = kMsgQuit;
    out.wParam = static_cast<WParam>(q->quitCode);
    out.time = NowTicks();
    // Only removing clears the flag; a peek leaves the quit request pending.
    if (remove) {
        q->quit = false;
    }
    return true;
}

// Painting is never queued: a window with a dirty region makes one when asked.
bool TakePaint(const std::shared_ptr<ThreadQueue>& q, Message& out, WindowHandle filter,
               MessageId first, MessageId last) {
    if (!InRange(kMsgPaint, first, last)) {
        return false;
    }
    // FindWindowToPaint chooses among the windows of this queue's thread, honouring the filter.
    WindowHandle paint = FindWindowToPaint(q->thread, filter);
    if (paint == WindowHandle::None) {
        return false;
    }
    out = Message{};
    out.window = paint;
    out.message = kMsgPaint;
    out.time = NowTicks();
    return true;
}

int Retrieve(Message& out, WindowHandle filter, MessageId first, MessageId last, bool remove,
             bool wait, bool takeQuit) {
    auto q = CurrentQueue();
    const bool ui = IsUiThread();
    // Each pass serves sent messages first, then on the UI thread backend events, hover and
    // accessibility work, then posted messages, quit, paint, presenting and first-paint tasks, and
    // timers last. Posted messages therefore always come before the quit.
    for (;;) {
        ProcessSent(q);
        if (ui) {
            PumpBackend();
            CheckHover();
            RunAccessibilityWork(wait);
        }
        if (TakePosted(q, out, filter, first, last, remove)) {
            // Only posted and timer messages set the thread's last message time.
            q->lastMessageTime = out.time;
            return 1;
        }
        if (takeQuit && TakeQuit(q, out, first, last, remove)) {
            return 0;
        }
        if (TakePaint(q, out, filter, first, last)) {
            return 1;
        }
        PresentDirty(q->thread);
        if (ui) {
            RunFirstPaintTasks();
        }
        Clock::time_point nextDue = Clock::time_point::max();
        if (TakeTimer(q, out, filter, first, last, remove, nextDue)) {
            q->lastMessageTime = out.time;
            return 1;
        }
        if (!wait) {
            return -1;
        }
        Clock::time_point hoverDue;
        if (ui && HoverPending(hoverDue)) {
            nextDue = std::min(nextDue, hoverDue);
        }
        {
            // Anything sent or posted, or a quit request, that arrived after the checks above
            // starts another pass instead of a wait.
            std::lock_guard<std::mutex> lock(q->mutex);
            if (!q->items.empty() || !q->sent.empty() || q->quit) {
                continue;
            }
        }
        Wait(q, nextDue, ui);
    }
}

}  // namespace

namespace detail {

MessageResult Send(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    return SendMessage(window, message, wParam, lParam);
}

void PostRaw(const std::shared_ptr<ThreadQueue>& queue, QueueItem item) {
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->items.push_back(std::move(item));
    queue->wake();
}

// Removes every timer of this window from the queue of its owning thread.
void DropTimers(WindowRecord* record) {
    auto& q = record->queue;
    std::lock_guard<std::mutex> lock(q->mutex);
    auto& t = q->timers;
    t.erase(std::remove_if(t.begin(), t.end(),
                           [&](const Timer& timer) { return timer.window == record->handle; }),
            t.end());
}

}  // namespace detail

int GetMessage(Message& out, WindowHandle filter, MessageId first, MessageId last) {
    // A filter window that no longer exists gives -1 at once. Otherwise the call waits and returns
    // 0 for quit and 1 for any other message.
    if (filter != WindowHandle::None && !IsWindow(filter)) {
        return -1;
    }
    return Retrieve(out, filter, first, last, true, true, true);
}

bool PeekMessage(Message& out, WindowHandle filter, MessageId first, MessageId last,
                 unsigned remove) {
    // Never waits. Quit counts as a message here, since 0 passes the test.
    return Retrieve(out, filter, first, last, (remove & kPeekRemove) != 0, false, true) >= 0;
}

bool TranslateMessage(const Message& message) {
    if (message.keyCharCount == 0 ||
        (message.message != kMsgKeyDown && message.message != kMsgSysKeyDown)) {
        return false;
    }
    MessageId charMessage = message.message == kMsgSysKeyDown ? kMsgSysChar : kMsgChar;
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> lock(q->mutex);
    // The characters come before anything posted after the key press.
    auto at = q->items.begin();
    // At most four characters are inserted, in their order: at moves past each inserted one, so
    // two characters become [c0, c1, whatever was queued].
    for (std::uint8_t i = 0; i < message.keyCharCount && i < 4; ++i) {
        Message c;
        c.window = message.window;
        c.message = charMessage;
        c.wParam = message.keyChars[i];
        c.lParam = message.lParam;
        c.time = message.time;
        c.point = message.point;
        at = q->items.insert(at, c) + 1;
    }
    return true;
}

MessageResult DispatchMessage(const Message& message) {
    // Messages without a window, such as quit or thread messages, reach no procedure and give 0.
    if (message.window == WindowHandle::None) {
        return 0;
    }
    return Send(message.window, message.message, message.wParam, message.lParam);
}

bool PostMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    std::shared_ptr<ThreadQueue> queue;
    Message m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    // Time and cursor are stamped when the message is posted, not when it is retrieved.
    m.time = NowTicks();
    {
        Lock lock(Sys().mutex);
        m.point = Sys().input.cursor;
        queue = QueueOfLocked(window);
        if (queue == nullptr) {
            return false;
        }
    }
    // The item is appended outside the system lock; PostRaw takes the queue's own mutex.
    PostRaw(queue, m);
    return true;
}

MessageResult SendMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
    WindowProc procedure;
    std::shared_ptr<ThreadQueue> target;
    {
        Lock lock(Sys().mutex);
        WindowRecord* r = Find(window);
        if (r == nullptr) {
            return 0;
        }
        procedure = r->procedure;
        target = r->queue;
    }
    // A send on the owning thread calls the procedure directly, with no queue involved.
    if (target->thread == std::this_thread::get_id()) {
        return CallWindowProc(procedure, window, message, wParam, lParam);
    }
    auto me = CurrentQueue();
    auto sent = std::make_shared<SentMessage>();
    sent->message.window = window;
    sent->message.message = message;
    sent->message.wParam = wParam;
    sent->message.lParam = lParam;
    sent->sender = me;
    {
        std::lock_guard<std::mutex> lock(target->mutex);
        // A queue whose thread is no longer alive refuses the message, and the sender gets 0.
        if (!target->alive) {
            return 0;
        }
        target->sent.push_back(sent);
        target->wake();
    }
    // While waiting, the sender serves messages sent to its own thread, so two threads sending to
    // each other still finish. The wait wakes on the reply, on new sent work, or every 100 ms.
    for (;;) {
        ProcessSent(me);
        std::unique_lock<std::mutex> lock(me->mutex);
        if (sent->done) {
            return sent->result;
        }
        if (!me->sent.empty()) {
            continue;
        }
        me->replied.wait_for(lock, std::chrono::milliseconds(100),
                             [&] { return sent->done || !me->sent.empty(); });
    }
}

void PostQuitMessage(int exitCode) {
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> lock(q->mutex);
    // Quit is a flag, not a queued item, so a second call only replaces the exit code.
    q->quit = true;
    q->quitCode = exitCode;
    q->wake();
}

std::uintptr_t SetTimer(WindowHandle window, std::uintptr_t id, std::uint32_t milliseconds) {
    std::shared_ptr<ThreadQueue> queue;
    {
        Lock lock(Sys().mutex);
        queue = QueueOfLocked(window);
        if (queue == nullptr) {
            return 0;
        }
    }
    milliseconds = std::max(milliseconds, kMinimumTimerInterval);
    std::lock_guard<std::mutex> lock(queue->mutex);
    // A thread timer with id 0 gets the smallest free id from 1 up among thread timers: with 1 and
    // 2 taken it gets 3.
    if (window == WindowHandle::None && id == 0) {
        id = 1;
        while (std::any_of(queue->timers.begin(), queue->timers.end(), [&](const Timer& t) {
            return t.window == WindowHandle::None && t.id == id;
        })) {
            ++id;
        }
    }
    auto due = Clock::now() + std::chrono::milliseconds(milliseconds);
    // Setting an existing window and id pair restarts that timer with the new interval instead of
    // adding a second one.
    for (auto& t : queue->timers) {
        if (t.window == window && t.id == id) {
            t.interval = milliseconds;
            t.due = due;
            queue->wake();
            // A window timer with id 0 reports 1, so the result is never 0 on success.
            return id == 0 ? 1 : id;
        }
    }
    queue->timers.push_back(Timer{window, id, milliseconds, due});
    queue->wake();
    return id == 0 ? 1 : id;
}

bool KillTimer(WindowHandle window, std::uintptr_t id) {
    std::shared_ptr<ThreadQueue> queue;
    {
        Lock lock(Sys().mutex);
        queue = QueueOfLocked(window);
        if (queue == nullptr) {
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(queue->mutex);
    auto& t = queue->timers;
    // Only the exact window and id pair is removed.
    auto it = std::find_if(t.begin(), t.end(),
                           [&](const Timer& x) { return x.window == window && x.id == id; });
    if (it == t.end()) {
        return false;
    }
    t.erase(it);
    // A timer message already taken but not yet dispatched stays; one not yet
    // made never comes.
    return true;
}

std::uint32_t GetTickCount() {
    return NowTicks();
}

std::uint32_t GetMessageTime() {
    // The time of the last posted or timer message this thread retrieved.
    return CurrentQueue()->lastMessageTime;
}

int DispatchPendingMessages() {
    int count = 0;
    Message m;
    // Never waits, and leaves a quit request pending for a later GetMessage; each message is
    // translated before it is dispatched.
    while (count < kMaxPendingDispatch &&
           Retrieve(m, WindowHandle::None, 0, 0, true, false, false) == 1) {
        TranslateMessage(m);
        DispatchMessage(m);
        ++count;
    }
    return count;
}

}  // namespace platform::ui
