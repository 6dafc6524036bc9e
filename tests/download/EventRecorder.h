#pragma once
// Receives download events the way the orchestrator does (on the producing
// thread) and keeps them for the test. Optionally starts the downloader again
// from inside DL_CODE_RETRY, as the orchestrator does.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "download/DownloadEvent.h"

namespace quibex::test {

struct DownloadEventRecord {
    int code = 0;
    double value = 0.0;
    std::wstring text;
};

class EventRecorder {
public:
    DownloadEventCallback callback();
    // Called inside each DL_CODE_RETRY event, on the downloader's thread.
    void onRetry(std::function<void()> action);

    // Waits until `count` run-ending events (1003, 1004, 1005) have come.
    bool waitForEnds(size_t count, std::chrono::seconds timeout = std::chrono::seconds(120));
    std::vector<DownloadEventRecord> events() const;
    // The events without progress, as "code:text" lines, e.g. "1006:curl文件md5校验失败".
    std::vector<std::wstring> milestones() const;
    std::vector<double> progress() const;

private:
    void record(int code, double value, const wchar_t* text);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<DownloadEventRecord> events_;
    size_t ends_ = 0;
    std::function<void()> onRetry_;
};

}  // namespace quibex::test
