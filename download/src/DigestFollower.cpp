/*
 * Computes an MD5 over a sequence of files while other code is still writing them. Begin opens
 * each path for reading and starts a hashing thread that reads the segments in order. Writers
 * report sizes through Written and final lengths through Ended, and the thread sleeps on changed_
 * until enough new bytes or the end arrive. Finish gives the final lengths, joins the thread and
 * returns the hex digest, or an empty string after any inconsistency. Stop resets all state under
 * mutex_ so Begin can start over, and FollowsFile lets a writer check that it writes the file
 * being read.
 */
#include "download/DigestFollower.h"

#include <algorithm>
#include <cstdint>

#include "platform/Files.h"
#include "utils/Md5Stream.h"

namespace {

// Large reads keep the hashing thread's system calls few; both buffers stay
// far below the memory a download may use.
constexpr size_t kReadBlockBytes = 1 << 20;
// The hashing thread wakes for this much new data (or the end), not for
// every chunk a writer stores.
constexpr int64_t kWakeBytes = 256 * 1024;

}  // namespace

DigestFollower::~DigestFollower() {
    Stop();
}

// Any earlier thread is joined first. If a path fails to open, no thread starts and the follower
// stays active but failed, so Finish returns an empty string.
void DigestFollower::Begin(const std::vector<std::string>& ansiPaths) {
    Stop();
    std::vector<Segment> segments(ansiPaths.size());
    bool opened = true;
    for (size_t i = 0; i < ansiPaths.size(); ++i) {
        segments[i].file.reset(platform::OpenFile(ansiPaths[i].c_str(), "rb"));
        if (!segments[i].file) {
            opened = false;
            break;
        }
        // Reads go straight to the file: no stale buffer at a growing end.
        std::setvbuf(segments[i].file.get(), nullptr, _IONBF, 0);
        segments[i].identity = platform::IdentifyOpenFile(segments[i].file.get());
    }
    std::lock_guard<std::mutex> lock(mutex_);
    segments_ = std::move(segments);
    active_ = true;
    failed_ = !opened;
    if (opened) {
        // Started under the lock; Hash takes the same lock to collect the files, so it waits until
        // Begin has set every field.
        hasher_ = std::thread([this] { Hash(); });
    }
}

bool DigestFollower::Following() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

bool DigestFollower::FollowsFile(size_t index, const platform::FileIdentity& file) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_ && index < segments_.size() && segments_[index].identity &&
           segments_[index].identity->SameFile(file);
}

// A smaller size than one seen before fails the digest. Otherwise only the segment being waited
// on, at or past wakeAt_, wakes the thread: while it waits from hashed 0 for 262144, a report of
// 100000 wakes nothing and 300000 wakes it.
void DigestFollower::Written(size_t index, int64_t bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!active_ || index >= segments_.size()) {
            return;
        }
        Segment& segment = segments_[index];
        if (bytes < segment.written) {
            failed_ = true;  // the file lost bytes it had: rewritten behind us
        } else {
            segment.written = bytes;
            // Wake the hashing thread only when it has enough to read.
            if (index != wakeSegment_ || bytes < wakeAt_) {
                return;
            }
        }
    }
    changed_.notify_one();
}

// A final length shorter than bytes already reported written fails the digest.
void DigestFollower::Ended(size_t index, int64_t length) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!active_ || index >= segments_.size()) {
            return;
        }
        segments_[index].length = length;
        failed_ = failed_ || length < segments_[index].written;
    }
    changed_.notify_one();
}

// Returns an empty string when not active. It fails on a different segment count, a negative
// length, or a length that differs from one given to Ended. The lengths are stored before the join
// so the thread can finish each segment.
std::string DigestFollower::Finish(const std::vector<int64_t>& lengths) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!active_) {
            return {};
        }
        if (lengths.size() != segments_.size()) {
            failed_ = true;
        } else {
            for (size_t i = 0; i < lengths.size(); ++i) {
                Segment& segment = segments_[i];
                // A segment said to be complete must not have changed since.
                failed_ = failed_ || lengths[i] < 0 ||
                          (segment.length >= 0 && segment.length != lengths[i]);
                segment.length = lengths[i];
            }
        }
        finishing_ = true;
    }
    changed_.notify_one();
    if (hasher_.joinable()) {
        hasher_.join();
    }
    std::string digest;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failed_) {
            digest = digest_;
        }
    }
    Stop();
    return digest;
}

void DigestFollower::Abandon() {
    Stop();
}

// stopping_ makes WaitForBytes return -1, so the thread ends before the state it reads is cleared.
void DigestFollower::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    if (hasher_.joinable()) {
        hasher_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    segments_.clear();
    stopping_ = false;
    finishing_ = false;
    failed_ = false;
    active_ = false;
    digest_.clear();
}

void DigestFollower::Fail() {
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
}

// Returns how far the thread may hash: the bytes written so far while the length is unknown, the
// length once known, or -1 to stop. Example: at hashed 262144 it waits until 524288 are written or
// the end is known. wakeAt_ is set back to INT64_MAX so Written wakes nothing while the thread
// reads.
int64_t DigestFollower::WaitForBytes(size_t index, int64_t hashed) {
    std::unique_lock<std::mutex> lock(mutex_);
    const Segment& segment = segments_[index];
    wakeSegment_ = index;
    wakeAt_ = hashed + kWakeBytes;
    changed_.wait(lock, [&] {
        return stopping_ || failed_ || segment.length >= 0 || segment.written >= wakeAt_;
    });
    wakeAt_ = INT64_MAX;
    if (stopping_ || failed_) {
        return -1;
    }
    if (segment.length < 0) {
        return segment.written;
    }
    if (segment.length < hashed) {
        failed_ = true;  // the file is longer than its writer says
        return -1;
    }
    return segment.length;
}

void DigestFollower::Hash() {
    Utils::Md5Stream md5;
    std::vector<unsigned char> block(kReadBlockBytes);
    // The files stay open and in place until this thread is joined.
    std::vector<FILE*> files;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Segment& segment : segments_) {
            files.push_back(segment.file.get());
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        int64_t hashed = 0;
        for (;;) {
            const int64_t end = WaitForBytes(i, hashed);
            if (end < 0) {
                return;
            }
            // The end equals the bytes hashed only once the length is known and all of it is
            // hashed, so this segment is complete.
            if (end == hashed) {
                break;
            }
            const size_t want = static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(block.size()), end - hashed));
            const size_t got = std::fread(block.data(), 1, want, files[i]);
            // A short read or a failed update fails the whole digest.
            if (got != want || !md5.Update(block.data(), got)) {
                Fail();
                return;
            }
            hashed += static_cast<int64_t>(got);
        }
    }
    std::string digest = md5.Hex();
    std::lock_guard<std::mutex> lock(mutex_);
    digest_ = std::move(digest);
    // An empty digest also counts as failed, so Finish never returns it.
    failed_ = failed_ || digest_.empty();
}
