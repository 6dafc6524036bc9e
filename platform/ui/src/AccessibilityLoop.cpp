// The GLib main context of the accessibility bridge, driven by our loop.

#include "AccessibilityLoop.h"

#include <glib.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "platform/ui/AccessibilityBus.h"

namespace platform::ui {

namespace {

// The state carried across one poll: the descriptors the query filled, the priority from prepare
// that check must receive, and whether prepare ran, so Finish acts only after a prepare in the
// same round.
struct ContextPoll {
    std::vector<GPollFD> fds;
    gint maxPriority = 0;
    bool prepared = false;
};

ContextPoll& Poll() {
    static ContextPoll poll;
    return poll;
}

std::deque<std::function<void()>>& Tasks() {
    static std::deque<std::function<void()>> tasks;
    return tasks;
}

// A loop nested inside the bridge's own callbacks leaves the context alone.
int dispatching = 0;

bool ContextUsable() {
    return AccessibilityBridgeRunning() && dispatching == 0;
}

}  // namespace

void RunFromMessageLoop(std::function<void()> task) {
    Tasks().push_back(std::move(task));
}

namespace detail {

// Follows GLib's prepare, query order; when the query needs more descriptors than the buffer
// holds, the buffer grows to that count and the query runs again. E.g. 8 slots and 11 needed: the
// second query fills 11 and the loop ends.
std::size_t PrepareAccessibilityPoll(std::vector<pollfd>& fds, int& timeoutMs) {
    ContextPoll& poll = Poll();
    poll.prepared = false;
    if (!ContextUsable()) {
        return 0;
    }
    GMainContext* context = g_main_context_default();
    g_main_context_prepare(context, &poll.maxPriority);
    gint timeout = -1;
    if (poll.fds.empty()) {
        poll.fds.resize(8);
    }
    for (;;) {
        const gint needed =
            g_main_context_query(context, poll.maxPriority, &timeout, poll.fds.data(),
                                 static_cast<gint>(poll.fds.size()));
        if (static_cast<std::size_t>(needed) <= poll.fds.size()) {
            poll.fds.resize(static_cast<std::size_t>(needed));
            break;
        }
        poll.fds.resize(static_cast<std::size_t>(needed));
    }
    poll.prepared = true;
    for (const GPollFD& fd : poll.fds) {
        fds.push_back(pollfd{fd.fd, static_cast<short>(fd.events), 0});
    }
    // A negative GLib timeout means no deadline, so the loop's own stays; otherwise the smaller
    // wins: loop -1 with GLib 250 gives 250, loop 100 with GLib 250 gives 100.
    if (timeout >= 0) {
        timeoutMs = timeoutMs < 0 ? timeout : std::min(timeoutMs, static_cast<int>(timeout));
    }
    return poll.fds.size();
}

void FinishAccessibilityPoll(const pollfd* first, std::size_t added) {
    ContextPoll& poll = Poll();
    if (!poll.prepared) {
        return;
    }
    poll.prepared = false;
    // Results are copied into the context's own descriptors by position, so `first` must point at
    // the entries PrepareAccessibilityPoll appended, in their order.
    for (std::size_t i = 0; i < added && i < poll.fds.size(); ++i) {
        poll.fds[i].revents = static_cast<gushort>(first[i].revents);
    }
    GMainContext* context = g_main_context_default();
    if (g_main_context_check(context, poll.maxPriority, poll.fds.data(),
                             static_cast<gint>(poll.fds.size()))) {
        // The counter makes ContextUsable false during dispatch, so a loop nested inside a bridge
        // callback does not re-enter the context.
        ++dispatching;
        g_main_context_dispatch(context);
        --dispatching;
    }
}

void RunAccessibilityWork(bool runTasks) {
    if (!ContextUsable()) {
        return;
    }
    ++dispatching;
    g_main_context_iteration(g_main_context_default(), FALSE);
    --dispatching;
    // One at a time: a task may run a modal loop that comes back here.
    while (runTasks && !Tasks().empty()) {
        // The task is moved out and popped before it runs, so a nested loop that comes back here
        // takes the next task instead of this one again.
        std::function<void()> task = std::move(Tasks().front());
        Tasks().pop_front();
        task();
    }
}

}  // namespace detail

}  // namespace platform::ui
