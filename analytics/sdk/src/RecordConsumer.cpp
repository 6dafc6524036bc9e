/*
 * Buffers JSON record texts in a bounded queue and sends them to the collector in batches, with a
 * data file holding records between runs. Records stored earlier are read lazily and once, on the
 * first flush, close or save, and placed before newer ones. FlushBatch moves a batch out under
 * queueLock_, sends it without that lock and puts it back on failure. flushLock_ keeps one batch
 * in flight, and methods ending in Locked expect queueLock_ held.
 */
#include "analytics/sdk/RecordConsumer.h"

#include <algorithm>
#include <exception>

#include "DataFile.h"
#include "ErrorStream.h"

namespace usage_analytics {

RecordConsumer::RecordConsumer(std::string collectorUrl, std::string dataFilePath)
    : collectorUrl_(std::move(collectorUrl)),
      dataFilePath_(std::move(dataFilePath)),
      sender_(std::make_unique<HttpPoster>()) {}

RecordConsumer::~RecordConsumer() {
    Close();
}

void RecordConsumer::AddRecord(std::string record) {
    std::lock_guard<std::mutex> guard(queueLock_);
    queue_.push_back(std::move(record));
    // When the queue is full, the oldest record is dropped to make room for the new one.
    if (queue_.size() > kRecordLimit) {
        queue_.pop_front();
    }
}

void RecordConsumer::LoadStoredLocked() {
    if (!loadPending_) {
        return;
    }
    const DataFile file(dataFilePath_);
    // Stored records only fill free room and go in front of the queue, being older. The file is
    // truncated even when some of its records did not fit, and loadPending_ makes this happen
    // once.
    const std::size_t room = queue_.size() < kRecordLimit ? kRecordLimit - queue_.size() : 0;
    if (room > 0) {
        std::vector<std::string> stored = file.ReadRecords(room);
        queue_.insert(queue_.begin(), std::make_move_iterator(stored.begin()),
                      std::make_move_iterator(stored.end()));
    }
    file.Truncate();
    loadPending_ = false;
}

void RecordConsumer::SaveStoredLocked() {
    DataFile(dataFilePath_).Save(queue_);
}

void RecordConsumer::PutBackLocked(const std::vector<std::string>& batch) {
    // Records added while the batch was out may have used the room. With a limit of 10, 8 queued
    // records and a failed batch of 5, room is 2, so only the batch's last 2 go back, ahead of the
    // newer ones.
    const std::size_t room = queue_.size() < kRecordLimit ? kRecordLimit - queue_.size() : 0;
    const std::size_t keep = std::min(batch.size(), room);
    // The oldest records of the batch are the ones given up.
    queue_.insert(queue_.begin(), batch.end() - static_cast<std::ptrdiff_t>(keep), batch.end());
}

bool RecordConsumer::FlushBatch() {
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        LoadStoredLocked();
    }
    // Stored records are loaded before the flush lock is taken. The flush lock then serializes
    // batches, and queueLock_ is held only briefly around queue changes, so AddRecord is not
    // blocked during the send.
    std::lock_guard<std::mutex> flushGuard(flushLock_);
    std::vector<std::string> batch;
    bool ok = false;
    try {
        {
            std::lock_guard<std::mutex> guard(queueLock_);
            if (queue_.empty()) {
                return true;
            }
            const std::size_t n = std::min(queue_.size(), kBatchRecords);
            batch.assign(std::make_move_iterator(queue_.begin()),
                         std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(n)));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
            // A copy stays in inFlight_ until the outcome is known, so SaveNow can write it out
            // meanwhile.
            inFlight_ = batch;
        }
        // Each record is already JSON text, so the body is those records joined into an array.
        std::string text = "[";
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (i > 0) {
                text += ',';
            }
            text += batch[i];
        }
        text += ']';
        ok = SendBatch(text);
    } catch (const std::exception& error) {
        WriteErrorLine(std::string("Exception when flush failed: (") + error.what() + ") ");
        ok = false;
    }
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        // A failed or throwing send returns the batch to the front of the queue; an empty batch
        // means there was nothing to send.
        inFlight_.clear();
        if (!ok && !batch.empty()) {
            PutBackLocked(batch);
        }
    }
    return ok;
}

bool RecordConsumer::FlushAll() {
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        LoadStoredLocked();
    }
    // Repeats until the queue is empty or a batch fails; records added meanwhile are sent in the
    // same call.
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(queueLock_);
            if (queue_.empty()) {
                return true;
            }
        }
        if (!FlushBatch()) {
            return false;
        }
    }
}

void RecordConsumer::Close() {
    // The flush lock first: a batch in flight is back in the queue (or
    // delivered) before the queue is stored.
    std::lock_guard<std::mutex> flushGuard(flushLock_);
    std::lock_guard<std::mutex> guard(queueLock_);
    // A second Close does nothing.
    if (closed_) {
        return;
    }
    LoadStoredLocked();
    SaveStoredLocked();
    closed_ = true;
}

void RecordConsumer::SaveNow() {
    std::lock_guard<std::mutex> guard(queueLock_);
    if (closed_) {
        return;
    }
    LoadStoredLocked();
    // In-flight records go first, where a failed send would put them back; the queue itself is
    // left unchanged.
    std::deque<std::string> undelivered(inFlight_.begin(), inFlight_.end());
    undelivered.insert(undelivered.end(), queue_.begin(), queue_.end());
    DataFile(dataFilePath_).Save(undelivered);
}

std::size_t RecordConsumer::QueueSize() const {
    std::lock_guard<std::mutex> guard(queueLock_);
    return queue_.size();
}

std::vector<std::string> RecordConsumer::QueuedRecords() const {
    std::lock_guard<std::mutex> guard(queueLock_);
    return std::vector<std::string>(queue_.begin(), queue_.end());
}

std::string RecordConsumer::DataFilePath() const {
    return DataFile(dataFilePath_).ResolvedPath();
}

}  // namespace usage_analytics
