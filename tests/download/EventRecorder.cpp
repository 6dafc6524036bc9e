/*
 * Stores download events from whatever thread calls the callback, keeps a count of run-ending
 * events and wakes waitForEnds on every change. A retry action set with onRetry runs inside the
 * retry event, before that end is counted, so a waiter never sees a retried run end before the
 * next run has begun. milestones and progress are filtered copies of the stored events.
 */
#include "EventRecorder.h"

namespace quibex::test {

DownloadEventCallback EventRecorder::callback() {
    // Captures this, so the recorder must outlive every downloader holding this callback.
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
        // A null text is stored as "(null)", so milestones can still build a line from it.
        events_.push_back({code, value, text != nullptr ? text : L"(null)"});
        if (code == DL_CODE_RETRY) {
            // The action is copied under the lock and called outside it: it restarts the
            // downloader, which may report events into record on this same thread and would
            // otherwise deadlock on mutex_.
            retry = onRetry_;
        }
    }
    // The new run starts before this event counts as ended, as with the orchestrator.
    if (retry) {
        retry();
    }
    if (code == DL_CODE_SUCCESS || code == DL_CODE_FAIL || code == DL_CODE_RETRY) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++ends_;
    }
    changed_.notify_all();
}

bool EventRecorder::waitForEnds(size_t count, std::chrono::seconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers ends that came before the wait; the call returns false only on
    // timeout.
    return changed_.wait_for(lock, timeout, [&] { return ends_ >= count; });
}

std::vector<DownloadEventRecord> EventRecorder::events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<std::wstring> EventRecorder::milestones() const {
    std::vector<std::wstring> lines;
    for (const DownloadEventRecord& event : events()) {
        if (event.code != DL_CODE_PROGRESS) {
            lines.push_back(std::to_wstring(event.code) + L":" + event.text);
        }
    }
    return lines;
}

std::vector<double> EventRecorder::progress() const {
    std::vector<double> values;
    for (const DownloadEventRecord& event : events()) {
        if (event.code == DL_CODE_PROGRESS) {
            values.push_back(event.value);
        }
    }
    return values;
}

}  // namespace quibex::test
