#pragma once
// The pipeline's events on their way from the workers to the main thread,
// in the order they were sent: the unattended mode's stand-in for the
// window's message queue. Push from any thread; Pop on the main thread.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

struct EventRecord {
    int code = 0;
    double value = 0.0;
    std::wstring text;
};

class EventQueue {
public:
    void Push(int code, double value, const wchar_t* text);
    // Waits for the next event.
    EventRecord Pop();
    // The next event when one is waiting.
    std::optional<EventRecord> TryPop();

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<EventRecord> records_;
};
