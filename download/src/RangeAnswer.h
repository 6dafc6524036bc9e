#pragma once
// What a server answered to a byte-range request. Only 206 with the
// Content-Range that was asked for carries the range; a 200 with the whole
// file, or a range that starts, ends or totals elsewhere, must never be
// written at the range's place in a part file. One per transfer, alive until
// the transfer has returned; used on the transfer's thread only.

#include <curl/curl.h>

#include <cstdint>
#include <string>

class RangeAnswer {
public:
    RangeAnswer() = default;
    RangeAnswer(const RangeAnswer&) = delete;
    RangeAnswer& operator=(const RangeAnswer&) = delete;

    // Collects the Content-Range of the last answer on `handle` (answers of
    // redirects before it are forgotten); non-zero when libcurl refused.
    int Apply(CURL* handle);
    // The answer on `handle` holds bytes first..last of a file of `total`
    // bytes: 206 with exactly that Content-Range, or, when the range is the
    // whole file, a 200 of that length.
    [[nodiscard]] bool Holds(CURL* handle, int64_t first, int64_t last, int64_t total) const;

private:
    static size_t Header(char* data, size_t size, size_t count, void* answer);

    std::string contentRange_;
};
