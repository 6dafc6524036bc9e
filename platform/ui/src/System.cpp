/*
 * Holds the process-wide System state reached through Sys(), per-thread message queues woken
 * through an eventfd, backend start-up, and helpers that walk the window tree. Window lookups go
 * through Sys().windows. The tree walks follow parent handles only while a record is a child, so a
 * top-level ends each walk. The backend starts through InitializeUi, which picks it from the
 * QUIBEX_UI_BACKEND variable; EnsureUi starts it on first use and exits the process if that fails.
 */
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "WindowSystem.h"
#include "platform/SystemInfo.h"

namespace platform::ui {

namespace detail {

// Built on the first call; the language runs a function-local static initialiser once even with
// concurrent callers.
System& Sys() {
    // Never destroyed: windows and queues may still be touched while the
    // process exits.
    static System* system = new System();
    return *system;
}

// The eventfd counter starts at 0 and never blocks reads. wakeFd is negative if creation failed,
// which the destructor checks. thread records the creating thread.
ThreadQueue::ThreadQueue()
    : wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), thread(std::this_thread::get_id()) {}

ThreadQueue::~ThreadQueue() {
    if (wakeFd >= 0) {
        close(wakeFd);
    }
}

// Adding 1 to the eventfd counter makes it readable for anything polling it, and notify_all also
// releases threads waiting on replied. The write result is ignored.
void ThreadQueue::wake() {
    std::uint64_t one = 1;
    ssize_t written = write(wakeFd, &one, sizeof one);
    (void)written;
    replied.notify_all();
}

// One read returns the whole eventfd counter and resets it to 0, so any number of pending wakes is
// cleared at once. With nothing pending, the non-blocking read returns immediately.
void ThreadQueue::drainWake() {
    std::uint64_t value = 0;
    ssize_t got = read(wakeFd, &value, sizeof value);
    (void)got;
}

namespace {

// Lives in thread-local storage, so the destructor runs when its thread ends.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (!queue) {
            return;
        }
        // Senders still waiting on this thread get 0, as when a thread ends.
        std::deque<std::shared_ptr<SentMessage>> pending;
        {
            std::lock_guard<std::mutex> lock(queue->mutex);
            queue->alive = false;
            // Pending sends are swapped out under the queue's lock, then each sender is marked
            // done under its own lock, so the two locks are never held together.
            pending.swap(queue->sent);
        }
        for (auto& sent : pending) {
            std::lock_guard<std::mutex> lock(sent->sender->mutex);
            sent->done = true;
            sent->sender->wake();
        }
    }
};

// Runs wholly under s.mutex and returns success at once if a backend already exists. On an X11
// failure the backend stays null, kind is left as it was, and the error text is returned.
UiStartResult Start(BackendKind kind) {
    System& s = Sys();
    Lock lock(s.mutex);
    if (s.backend) {
        return UiStartResult{true, {}};
    }
    if (kind == BackendKind::X11) {
        std::string error;
        s.backend = CreateX11Backend(error);
        if (!s.backend) {
            return UiStartResult{false, error};
        }
        const Rect screen = s.backend->screenRect();
        platform::NoteDisplayScreenSize(screen.width(), screen.height());
    } else {
        s.backend = CreateHeadlessBackend();
    }
    s.kind = kind;
    s.uiThread = std::this_thread::get_id();
    RegisterEditClass();
    return UiStartResult{true, {}};
}

}  // namespace

// Each thread gets its queue on first use; other holders of the shared_ptr keep it past the
// thread's end, when alive is false.
std::shared_ptr<ThreadQueue> CurrentQueue() {
    thread_local QueueHolder holder;
    if (!holder.queue) {
        holder.queue = std::make_shared<ThreadQueue>();
    }
    return holder.queue;
}

// The lock is released before InitializeUi because Start locks s.mutex itself.
Backend& EnsureUi() {
    System& s = Sys();
    {
        Lock lock(s.mutex);
        if (s.backend) {
            return *s.backend;
        }
    }
    UiStartResult result = InitializeUi();
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.message.c_str());
        std::exit(1);
    }
    return *s.backend;
}

WindowRecord* Find(WindowHandle window) {
    auto& windows = Sys().windows;
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

// Stops at a child whose parent handle is not found and returns that child.
WindowRecord* FindRoot(WindowRecord* record) {
    while (record != nullptr && record->isChild()) {
        WindowRecord* parent = Find(record->parent);
        if (parent == nullptr) {
            break;
        }
        record = parent;
    }
    return record;
}

// True when window is ancestor itself or lies below it; None never matches.
bool IsWithin(WindowHandle ancestor, WindowHandle window) {
    if (ancestor == WindowHandle::None) {
        return false;
    }
    for (WindowRecord* r = Find(window); r != nullptr;
         r = r->isChild() ? Find(r->parent) : nullptr) {
        if (r->handle == ancestor) {
            return true;
        }
    }
    return false;
}

// False if the record or any ancestor has the disabled style; a null record gives false.
bool IsEffectivelyEnabled(const WindowRecord* record) {
    for (const WindowRecord* r = record; r != nullptr;
         r = r->isChild() ? Find(r->parent) : nullptr) {
        if ((r->style & kStyleDisabled) != 0) {
            return false;
        }
    }
    return record != nullptr;
}

// Minimised state counts only on the top-level, while visibility is required of every window in
// the chain.
bool IsEffectivelyVisible(const WindowRecord* record) {
    for (const WindowRecord* r = record; r != nullptr;
         r = r->isChild() ? Find(r->parent) : nullptr) {
        if (!r->visible()) {
            return false;
        }
        if (!r->isChild() && (r->style & kStyleMinimize) != 0) {
            return false;
        }
    }
    return record != nullptr;
}

// Child rectangles are relative to the parent's client area, so each level adds its rect origin
// plus the parent's client insets up to the top-level. Example: a top-level at (100,50) with
// insets (8,30) and a child at (10,20) with no insets gives (118,100).
Point ClientOriginOnScreen(const WindowRecord* record) {
    Point p{record->clientInsets.left, record->clientInsets.top};
    const WindowRecord* r = record;
    while (r != nullptr) {
        p.x += r->rect.left;
        p.y += r->rect.top;
        if (!r->isChild()) {
            break;
        }
        r = Find(r->parent);
        if (r != nullptr) {
            p.x += r->clientInsets.left;
            p.y += r->clientInsets.top;
        }
    }
    return p;
}

// Children report their client origin in parent-client coordinates; top-levels report screen
// coordinates.
Point ReportedClientOrigin(const WindowRecord* record) {
    if (record->isChild()) {
        return Point{record->rect.left + record->clientInsets.left,
                     record->rect.top + record->clientInsets.top};
    }
    return ClientOriginOnScreen(record);
}

// Relative to the root window's rectangle, which is the root's own drawing surface.
Point ClientOriginInSurface(const WindowRecord* record) {
    Point screen = ClientOriginOnScreen(record);
    const WindowRecord* root = FindRoot(const_cast<WindowRecord*>(record));
    return Point{screen.x - root->rect.left, screen.y - root->rect.top};
}

// Children are scanned from last to first, so a later child wins where they overlap. Invisible
// children, points outside a child's rect or its region, and transparent children are skipped. The
// descent continues until no child is hit.
WindowHandle DeepestChildAt(WindowRecord* top, Point screen) {
    WindowRecord* current = top;
    for (;;) {
        Point origin = ClientOriginOnScreen(current);
        Point local{screen.x - origin.x, screen.y - origin.y};
        WindowRecord* hit = nullptr;
        for (auto it = current->children.rbegin(); it != current->children.rend(); ++it) {
            WindowRecord* child = Find(*it);
            if (child == nullptr || !child->visible() || !child->rect.contains(local)) {
                continue;
            }
            if (child->region &&
                !child->region->contains({local.x - child->rect.left, local.y - child->rect.top})) {
                continue;
            }
            if ((child->exStyle & kExStyleTransparent) != 0) {
                continue;
            }
            hit = child;
            break;
        }
        if (hit == nullptr) {
            return current->handle;
        }
        current = hit;
    }
}

// After towlower, a separate ASCII step makes sure A–Z map to a–z whatever towlower returned.
std::wstring Lowered(std::wstring_view text) {
    std::wstring out(text);
    for (auto& c : out) {
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c - L'A' + L'a');
        }
    }
    return out;
}

// Milliseconds since Clock's epoch, truncated to 32 bits, so the value wraps around.
std::uint32_t NowTicks() {
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

}  // namespace detail

// An unset or empty variable chooses X11, as "x11" does; any other value fails with a message.
UiStartResult InitializeUi() {
    const char* choice = std::getenv("QUIBEX_UI_BACKEND");
    if (choice == nullptr || *choice == '\0' || std::strcmp(choice, "x11") == 0) {
        return InitializeUi(BackendKind::X11);
    }
    if (std::strcmp(choice, "headless") == 0) {
        return InitializeUi(BackendKind::Headless);
    }
    return UiStartResult{false,
                         std::string("QUIBEX_UI_BACKEND=\"") + choice +
                             "\" is not a user-interface backend; use \"x11\" or \"headless\""};
}

UiStartResult InitializeUi(BackendKind kind) {
    return detail::Start(kind);
}

bool IsUiInitialized() {
    auto& s = detail::Sys();
    detail::Lock lock(s.mutex);
    return s.backend != nullptr;
}

BackendKind ActiveBackend() {
    auto& s = detail::Sys();
    detail::Lock lock(s.mutex);
    return s.kind;
}

const char* ActiveBackendName() {
    auto& s = detail::Sys();
    detail::Lock lock(s.mutex);
    return s.backend ? s.backend->name() : "none";
}

// Flushes all C streams, then _Exit ends the process without running atexit handlers or static
// destructors.
void ExitProcess(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}  // namespace platform::ui
