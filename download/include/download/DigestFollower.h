#pragma once
// Computes the MD5 digest of a package while it is being written, on a thread
// of its own, by reading the package's files behind their writers (from the
// page cache), so that the digest is nearly done when the last byte lands and
// the transfer never waits for it. What is hashed is what the files hold, not
// what the writers meant to write: a byte spoiled on its way to the disk is
// hashed as it is on disk.
//
// The package is a sequence of segments: one file, or the part files in
// order. Each segment's writer publishes how many of the file's first bytes
// are written; bytes already in a file when Begin opens it (a resumed part)
// are hashed from disk like the rest. A file that shrinks, or cannot be read
// as far as published, spoils the digest: Finish then answers empty and the
// caller reads the whole package back instead.
//
// Any thread may call the operations; Begin, Finish and Abandon of one digest
// come from one thread at a time. The hashing thread is owned: Finish, Abandon
// and the destructor join it.

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"

class DigestFollower {
public:
    DigestFollower() = default;
    ~DigestFollower();
    DigestFollower(const DigestFollower&) = delete;
    DigestFollower& operator=(const DigestFollower&) = delete;

    // Abandons any digest in progress and starts one over the files at
    // `ansiPaths`, in this order; each is opened for reading now.
    void Begin(const std::vector<std::string>& ansiPaths);
    // True between Begin and Finish or Abandon.
    bool Following() const;
    // Segment `index` is read from `file` (the same device and inode): what
    // is hashed is what its writer wrote, not a file put under its name.
    bool FollowsFile(size_t index, const platform::FileIdentity& file) const;
    // The first `bytes` of segment `index` are in its file.
    void Written(size_t index, int64_t bytes);
    // Segment `index` is complete with `length` bytes: the hashing thread
    // reads it to its end and goes on to the next one without waiting.
    void Ended(size_t index, int64_t length);
    // The writers are done and segment i holds exactly lengths[i] bytes: waits
    // for the hashing and returns the digest (32 lower-case hexadecimal
    // digits), or empty when the files did not give those bytes.
    [[nodiscard]] std::string Finish(const std::vector<int64_t>& lengths);
    // Stops a digest that is no longer wanted (a failed run).
    void Abandon();

private:
    struct FileCloser {
        void operator()(FILE* file) const { std::fclose(file); }
    };
    struct Segment {
        std::unique_ptr<FILE, FileCloser> file;
        std::optional<platform::FileIdentity> identity;
        int64_t written = 0;
        int64_t length = -1;  // known once the writers are done
    };
    void Hash();
    // Waits until segment `index` has bytes beyond `hashed` or is complete;
    // the end to read to, or -1 when the digest stops.
    int64_t WaitForBytes(size_t index, int64_t hashed);
    void Fail();
    void Stop();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Segment> segments_;
    bool finishing_ = false;
    bool stopping_ = false;
    bool failed_ = false;
    bool active_ = false;
    // What the waiting hashing thread needs before it is woken.
    size_t wakeSegment_ = 0;
    int64_t wakeAt_ = INT64_MAX;
    std::string digest_;
    std::thread hasher_;
};
