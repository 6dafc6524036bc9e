/*
 * Collects pipeline events under one mutex. `record` appends each event, counts the ones that end
 * a run, and wakes waiters through a single condition variable. The wait methods block on that
 * variable, while the query methods each work on a locked copy of the list. An action set through
 * `onRetry` runs on the sender's thread inside the retry event, outside the lock, and before that
 * event counts as an end.
 */
#include "EventRecorder.h"

#include <algorithm>
#include <sstream>

namespace quibex::test {

namespace {
// The download event codes (download/DownloadEvent.h) the recorder reacts to.
constexpr int kSuccess = 1003;
constexpr int kFail = 1004;
constexpr int kRetry = 1005;
constexpr int kProgress = 1002;
}  // namespace

// The lambda captures `this`, so the recorder must outlive every sender that holds the callback.
std::function<void(int, double, const wchar_t*)> EventRecorder::callback() {
    return [this](int code, double value, const wchar_t* text) { record(code, value, text); };
}

void EventRecorder::onRetry(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(mutex_);
    onRetry_ = std::move(action);
}

void EventRecorder::record(int code, double value, const wchar_t* text) {
    std::function<void()> retry;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back({code, value, text != nullptr ? text : L"(null)"});
        if (code == kRetry) {
            // The action is copied under the lock and called after it is released, so it may send
            // events that re-enter `record` without deadlocking on the non-recursive mutex.
            retry = onRetry_;
        }
    }
    // The new run starts before this event counts as ended, as with the orchestrator.
    if (retry) {
        retry();
    }
    // Counting after the retry action means `waitForEnds` covering a retry returns only once the
    // new run has been started.
    if (code == kSuccess || code == kFail || code == kRetry) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++ends_;
    }
    // Every event, progress included, wakes both kinds of waiters, and each re-checks its own
    // predicate.
    changed_.notify_all();
}

bool EventRecorder::waitForEnds(size_t count, std::chrono::seconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns the predicate's final value, so it is false when the timeout passes with fewer than
    // `count` ends.
    return changed_.wait_for(lock, timeout, [&] { return ends_ >= count; });
}

bool EventRecorder::waitFor(std::vector<int> codes, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
        // The whole history is searched, so an event that came before the call satisfies it at
        // once.
        return std::any_of(events_.begin(), events_.end(), [&](const RecordedEvent& event) {
            return std::find(codes.begin(), codes.end(), event.code) != codes.end();
        });
    });
}

std::vector<RecordedEvent> EventRecorder::events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

// These helpers build their results from the copy returned by `events()`, so they never hold the
// lock while looping.
std::vector<int> EventRecorder::codes() const {
    std::vector<int> codes;
    for (const RecordedEvent& event : events()) {
        codes.push_back(event.code);
    }
    return codes;
}

size_t EventRecorder::count(int code) const {
    auto all = events();
    return static_cast<size_t>(std::count_if(
        all.begin(), all.end(), [code](const RecordedEvent& event) { return event.code == code; }));
}

RecordedEvent EventRecorder::first(int code) const {
    for (const RecordedEvent& event : events()) {
        if (event.code == code) {
            return event;
        }
    }
    // A default event has code 0, which tells the caller that no event matched.
    return {};
}

std::vector<std::wstring> EventRecorder::milestones() const {
    std::vector<std::wstring> lines;
    for (const RecordedEvent& event : events()) {
        if (event.code != kProgress) {
            // For example, event 1003 with text "done" gives "1003:done".
            lines.push_back(std::to_wstring(event.code) + L":" + event.text);
        }
    }
    return lines;
}

std::vector<double> EventRecorder::progress() const {
    std::vector<double> values;
    for (const RecordedEvent& event : events()) {
        if (event.code == kProgress) {
            values.push_back(event.value);
        }
    }
    return values;
}

std::string Describe(const std::vector<RecordedEvent>& events) {
    std::ostringstream text;
    for (const RecordedEvent& event : events) {
        // For example, {1002, 0.5} and {1003, 1} give "1002(0.5) 1003(1) ", ending with a space.
        text << event.code << "(" << event.value << ") ";
    }
    return text.str();
}

}  // namespace quibex::test
