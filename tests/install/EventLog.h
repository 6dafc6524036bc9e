#pragma once
// Collects the events a runner or the orchestrator sends, from whatever
// thread sends them, and lets a test wait for the one that ends a stage.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "download/DownloadEvent.h"

namespace quibex::test {

struct PipelineEvent {
    int code = 0;
    double value = 0.0;
    std::wstring text;
};

class EventLog {
public:
    DownloadEventCallback callback();
    std::vector<PipelineEvent> events() const;
    std::vector<int> codes() const;
    // Waits until an event with one of `codes` has come (generous limit);
    // false when none came in time.
    bool waitFor(std::vector<int> codes,
                 std::chrono::milliseconds limit = std::chrono::seconds(90)) const;
    // Number of events with this code.
    size_t count(int code) const;
    // The first event with this code; a default event when there is none.
    PipelineEvent first(int code) const;

private:
    void add(int code, double value, const wchar_t* text);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<PipelineEvent> events_;
};

// A readable list of events for failure messages: "1001(1) 1002(0.5) ...".
std::string Describe(const std::vector<PipelineEvent>& events);

}  // namespace quibex::test
