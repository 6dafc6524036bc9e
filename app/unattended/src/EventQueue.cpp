/*
 * A mutex-guarded FIFO: Push appends and wakes one waiter, Pop sleeps until a record exists, and
 * TryPop returns at once.
 */
#include "EventQueue.h"

void EventQueue::Push(int code, double value, const wchar_t* text) {
    // A null text is stored as empty. The text is copied into a wstring, so the caller's buffer
    // need not outlive the call.
    EventRecord record{code, value, text != nullptr ? text : L""};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        records_.push_back(std::move(record));
    }
    ready_.notify_one();
}

EventRecord EventQueue::Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return !records_.empty(); });
    EventRecord record = std::move(records_.front());
    records_.pop_front();
    return record;
}

std::optional<EventRecord> EventQueue::TryPop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (records_.empty()) {
        return std::nullopt;
    }
    EventRecord record = std::move(records_.front());
    records_.pop_front();
    return record;
}
