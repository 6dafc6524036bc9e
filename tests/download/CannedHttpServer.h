#pragma once
// A loopback server that answers every connection with the same fixed bytes
// and then closes it: for the replies a well-behaved HTTP library would never
// send (broken header lines, lengths out of range, a redirect to itself, no
// HTTP at all). With an empty answer it reads the request and then says
// nothing until it stops, and answers no further connection (a server that
// has hung). Serves on a thread of its own until destroyed.

#include <atomic>
#include <string>
#include <string_view>

#include "LoopbackSocketServer.h"

namespace quibex::test {

class CannedHttpServer {
public:
    explicit CannedHttpServer(std::string answer);
    ~CannedHttpServer();
    CannedHttpServer(const CannedHttpServer&) = delete;
    CannedHttpServer& operator=(const CannedHttpServer&) = delete;

    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "") const;
    // Requests answered so far.
    size_t requests() const { return requests_.load(); }

private:
    void answer(int connection);

    std::string answer_;
    std::atomic<size_t> requests_{0};
    // After the fields its answers use, so it stops before they go.
    LoopbackSocketServer server_;
};

}  // namespace quibex::test
