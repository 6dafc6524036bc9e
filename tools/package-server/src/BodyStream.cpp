/*
 * Streams one file body in chunks of at most 256 KiB, read with pread at the offsets the HTTP
 * layer gives, and applies the answer's fault along the way. sent_ counts bytes written across all
 * calls, and started_ anchors the rate schedule. Every wait goes through the server's pause, so
 * stop() cuts it short.
 */
#include "BodyStream.h"

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "package_server/PackageServer.h"

namespace quibex::tools {

namespace {
constexpr int64_t kChunkBytes = 256 * 1024;
constexpr char kFillerByte = 'Q';
}  // namespace

BodyStream::BodyStream(int fd, const Fault& fault, PackageServer& server)
    : fd_(fd), fault_(fault), server_(server), started_(std::chrono::steady_clock::now()) {}

BodyStream::~BodyStream() {
    ::close(fd_);
}

bool BodyStream::provide(size_t offset, size_t length, httplib::DataSink& sink) {
    int64_t due = static_cast<int64_t>(length);
    // Each call holds back shortBy from what is still due, so the body ends shortBy bytes early.
    // With 1000 due and short=100, at most 900 go out; once 100 or fewer remain, the answer ends.
    if (fault_.shortBy > 0) {
        if (due <= fault_.shortBy) {
            return false;
        }
        due -= fault_.shortBy;
    }
    int64_t chunk = std::min(due, kChunkBytes);
    if (fault_.closeAfter >= 0) {
        if (sent_ >= fault_.closeAfter) {
            return false;
        }
        // Caps the chunk so sent_ lands exactly on closeAfter; the next call then ends the answer.
        chunk = std::min(chunk, fault_.closeAfter - sent_);
    }
    if (fault_.stallAfter >= 0 && !stalled_) {
        if (sent_ >= fault_.stallAfter) {
            stalled_ = true;
            if (!server_.pause(std::chrono::seconds(fault_.stallSeconds))) {
                return false;
            }
        } else {
            // Stops the chunk at stallAfter so the one stall begins at exactly that byte.
            chunk = std::min(chunk, fault_.stallAfter - sent_);
        }
    }
    if (fault_.rate > 0) {
        // About a twentieth of a second's worth of bytes, and at least one: rate=100000 gives
        // 5000-byte chunks.
        chunk = std::min(chunk, std::max<int64_t>(1, fault_.rate / 20));
    }
    buffer_.resize(static_cast<size_t>(kChunkBytes));
    ssize_t got =
        ::pread(fd_, buffer_.data(), static_cast<size_t>(chunk), static_cast<off_t>(offset));
    if (got <= 0) {
        return false;
    }
    if (!sink.write(buffer_.data(), static_cast<size_t>(got))) {
        return false;
    }
    sent_ += got;
    if (fault_.rate > 0) {
        // Byte n is due n/rate seconds after the start: 10000 bytes at rate=5000 are due 2 s in.
        auto due_at = started_ + std::chrono::microseconds(sent_ * 1000000 / fault_.rate);
        auto wait = due_at - std::chrono::steady_clock::now();
        if (wait > wait.zero() &&
            !server_.pause(std::chrono::duration_cast<std::chrono::milliseconds>(wait))) {
            return false;
        }
    }
    // Only a chunk that covers everything still due gets the filler bytes after it.
    if (fault_.longBy > 0 && static_cast<size_t>(got) == length) {
        std::string extra(static_cast<size_t>(fault_.longBy), kFillerByte);
        return sink.write(extra.data(), extra.size());
    }
    return true;
}

}  // namespace quibex::tools
