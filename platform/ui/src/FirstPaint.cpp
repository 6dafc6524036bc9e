#include "platform/ui/FirstPaint.h"

#include <atomic>
#include <deque>
#include <utility>

#include "FirstPaintTasks.h"
#include "platform/StartupTrace.h"

namespace platform::ui {

namespace {

std::atomic<bool> framePresented{false};

std::deque<std::function<void()>>& Waiting() {
    static std::deque<std::function<void()>> tasks;
    return tasks;
}

}  // namespace

void RunAfterFirstPaint(std::function<void()> task) {
    Waiting().push_back(std::move(task));
}

namespace detail {

void NoteFramePresented() {
    if (!framePresented.exchange(true)) {
        platform::TraceStartupPhase("first paint");
    }
}

void RunFirstPaintTasks() {
    // One at a time: a task may run a loop that comes back here.
    while (framePresented.load() && !Waiting().empty()) {
        std::function<void()> task = std::move(Waiting().front());
        Waiting().pop_front();
        task();
    }
}

}  // namespace detail

}  // namespace platform::ui
