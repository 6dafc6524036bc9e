/*
 * Serves each loopback connection by reading the request head until the blank line that ends it,
 * counting the request, then sending the fixed answer and closing. An empty answer makes the
 * handler wait until the server stops.
 */
#include "CannedHttpServer.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

namespace quibex::test {

namespace {
// Also the pause between checks of the stop flag while waiting for an answer.
constexpr int kPollMs = 50;
// Caps the head read at 64 KiB, so a client that never sends a blank line still gets the answer.
constexpr size_t kMaxRequestBytes = 64 * 1024;
}  // namespace

// The lambda calls answer, which reads answer_ and requests_, so both must be built before server_
// starts serving.
CannedHttpServer::CannedHttpServer(std::string answer)
    : answer_(std::move(answer)),
      server_(16, kPollMs, "the canned HTTP server cannot listen on loopback",
              [this](int connection) { this->answer(connection); }) {}

CannedHttpServer::~CannedHttpServer() = default;

std::string CannedHttpServer::url(std::string_view path) const {
    return server_.base() + std::string(path);
}

// Reads the request head, then sends the canned bytes and ends the connection.
void CannedHttpServer::answer(int connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes &&
           !server_.stopping()) {
        pollfd waiting{connection, POLLIN, 0};
        // The short poll timeout lets the loop recheck stopping instead of blocking in recv.
        if (::poll(&waiting, 1, kPollMs) <= 0) {
            continue;
        }
        ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        // The peer closed or recv failed: leave without counting the request or answering.
        if (got <= 0) {
            return;
        }
        request.append(buffer, static_cast<size_t>(got));
    }
    // Counted even when the head was cut off by the cap or by stopping.
    ++requests_;
    while (answer_.empty() && !server_.stopping()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    LoopbackSocketServer::SendAndFinish(connection, answer_);
}

}  // namespace quibex::test
