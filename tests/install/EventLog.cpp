/*
 * Records events from any thread into one list guarded by a mutex and wakes waiters on a condition
 * variable after each append. The callback's lambda feeds add, which is the only writer. events
 * returns a copy taken under the lock, and codes, count and first scan that copy, so none of them
 * holds the lock while scanning. waitFor keeps the lock only while it checks the list, and it
 * succeeds on a matching event that came before the call as well as one that comes during it.
 */
#include "EventLog.h"

#include <algorithm>
#include <sstream>

namespace quibex::test {

DownloadEventCallback EventLog::callback() {
    // The lambda captures this, so the log must outlive every downloader or runner that holds this
    // callback.
    return [this](int code, double value, const wchar_t* text) { add(code, value, text); };
}

void EventLog::add(int code, double value, const wchar_t* text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A null text is stored as an empty string, so readers never meet a null.
        events_.push_back({code, value, text != nullptr ? text : L""});
    }
    // The notify comes after the lock has been released, so a woken waiter can take the lock at
    // once.
    changed_.notify_all();
}

std::vector<PipelineEvent> EventLog::events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::vector<int> EventLog::codes() const {
    std::vector<int> codes;
    for (const auto& event : events()) {
        codes.push_back(event.code);
    }
    return codes;
}

bool EventLog::waitFor(std::vector<int> codes, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate form checks before it sleeps, so an event already recorded returns true at
    // once; false comes only when the limit passes with no match.
    return changed_.wait_for(lock, limit, [&] {
        return std::any_of(events_.begin(), events_.end(), [&](const PipelineEvent& event) {
            return std::find(codes.begin(), codes.end(), event.code) != codes.end();
        });
    });
}

size_t EventLog::count(int code) const {
    auto all = events();
    return static_cast<size_t>(std::count_if(
        all.begin(), all.end(), [code](const PipelineEvent& event) { return event.code == code; }));
}

PipelineEvent EventLog::first(int code) const {
    for (const auto& event : events()) {
        if (event.code == code) {
            return event;
        }
    }
    // When no event matches, this is code 0, value 0 and an empty text.
    return {};
}

std::string Describe(const std::vector<PipelineEvent>& events) {
    std::ostringstream text;
    for (const auto& event : events) {
        // Each event is printed as code(value) followed by a blank, e.g. "1001(1) 1002(0.5) ".
        text << event.code << "(" << event.value << ") ";
    }
    return text.str();
}

}  // namespace quibex::test
