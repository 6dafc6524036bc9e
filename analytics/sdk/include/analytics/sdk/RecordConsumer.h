#pragma once
// Keeps serialised records until they reach the collector: a queue of at
// most 1024 records (the oldest give way), a data file that holds the
// records queued at close and is read back once, and uploads in batches of
// at most 30. Records may be added and flushed from any thread; the flush
// lock is always taken before the queue lock.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analytics/sdk/HttpPoster.h"

namespace usage_analytics {

inline constexpr std::size_t kRecordLimit = 1024;
inline constexpr std::size_t kBatchRecords = 30;
// When the data file path names a folder, the records live in this file inside it.
inline constexpr char kDataFileName[] = "KtUsageRecords.dat";

class RecordConsumer {
public:
    // `dataFilePath` is a Windows path in the ANSI code page, a file or a folder.
    RecordConsumer(std::string collectorUrl, std::string dataFilePath);
    // Closes (stores what is still queued) when not closed yet.
    ~RecordConsumer();
    RecordConsumer(const RecordConsumer&) = delete;
    RecordConsumer& operator=(const RecordConsumer&) = delete;

    void AddRecord(std::string record);
    // Sends up to 30 of the oldest records; a failed batch goes back in front.
    bool FlushBatch();
    // Sends batches until the queue is empty (true) or one fails (false).
    bool FlushAll();
    // Writes every queued record into the data file; later calls do nothing.
    void Close();
    // Writes what is not delivered yet, the batch on its way first, into the
    // data file at once, for a process that may not live until Close. The
    // queue stays; Close or a later SaveNow replaces the file again.
    void SaveNow();

    // Uploads one JSON array of records; true when the collector answered 200.
    bool SendBatch(const std::string& text);

    std::size_t QueueSize() const;
    std::vector<std::string> QueuedRecords() const;
    const std::string& collectorUrl() const { return collectorUrl_; }
    // The file the records are kept in (inside the folder when the path names one).
    std::string DataFilePath() const;

private:
    // Caller holds the queue lock.
    void LoadStoredLocked();
    void SaveStoredLocked();
    void PutBackLocked(const std::vector<std::string>& batch);

    std::string collectorUrl_;
    std::string dataFilePath_;
    HeaderList extraHeaders_;
    std::unique_ptr<HttpPoster> sender_;

    mutable std::mutex queueLock_;  // the queue, the batch in flight, the flags
    std::mutex flushLock_;          // one batch at a time; taken before queueLock_
    std::deque<std::string> queue_;
    std::vector<std::string> inFlight_;  // the batch being sent, oldest first
    bool loadPending_ = true;
    bool closed_ = false;
};

}  // namespace usage_analytics
