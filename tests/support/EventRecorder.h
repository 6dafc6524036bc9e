#pragma once
// Receives pipeline events (download, installer and uninstaller runners, the
// orchestrator) the way their owner does, on the thread that sends them, and
// keeps them for the test: wait for the one that ends a run or a stage, then
// look at what came. Optionally starts the downloader again from inside
// DL_CODE_RETRY, as the orchestrator does.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quibex::test {

struct RecordedEvent {
    int code = 0;
    double value = 0.0;
    std::wstring text;  // "(null)" when the sender gave none
};

class EventRecorder {
public:
    // The same signature as DownloadEventCallback.
    std::function<void(int code, double value, const wchar_t* text)> callback();
    // Called inside each DL_CODE_RETRY event, on the downloader's thread.
    void onRetry(std::function<void()> action);

    // Waits until `count` run-ending download events (1003, 1004, 1005) have come.
    bool waitForEnds(size_t count, std::chrono::seconds timeout = std::chrono::seconds(120));
    // Waits until an event with one of `codes` has come (generous limit);
    // false when none came in time.
    bool waitFor(std::vector<int> codes,
                 std::chrono::milliseconds limit = std::chrono::seconds(90)) const;

    std::vector<RecordedEvent> events() const;
    std::vector<int> codes() const;
    // Number of events with this code.
    size_t count(int code) const;
    // The first event with this code; a default event when there is none.
    RecordedEvent first(int code) const;
    // The events without download progress, as "code:text" lines, e.g.
    // "1006:curl文件md5校验失败".
    std::vector<std::wstring> milestones() const;
    // The values of the download progress events.
    std::vector<double> progress() const;

private:
    void record(int code, double value, const wchar_t* text);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<RecordedEvent> events_;
    size_t ends_ = 0;
    std::function<void()> onRetry_;
};

// A readable list of events for failure messages: "1001(1) 1002(0.5) ...".
std::string Describe(const std::vector<RecordedEvent>& events);

}  // namespace quibex::test
