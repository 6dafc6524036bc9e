/*
 * Each connection runs Answer, which reads up to the header end, picks the product or the other
 * answer under the mutex, and sends it. SetAnswers swaps both answers under the same mutex, so a
 * request never sees half an update.
 */
#include "AnswerServer.h"

#include <poll.h>
#include <sys/socket.h>

namespace quibex::fuzz {

namespace {
constexpr int kPollMilliseconds = 100;
constexpr size_t kMaxRequestBytes = 16 * 1024;
}  // namespace

// base_ is initialised from server_, so it must stay declared after it.
AnswerServer::AnswerServer()
    : server_(64, kPollMilliseconds, "the answer server cannot listen on loopback",
              [this](int connection) { Answer(connection); }),
      base_(server_.base()) {}

AnswerServer::~AnswerServer() = default;

void AnswerServer::SetAnswers(std::string product, std::string other) {
    std::lock_guard<std::mutex> lock(mutex_);
    product_ = std::move(product);
    other_ = std::move(other);
}

void AnswerServer::Answer(int connection) {
    std::string request;
    char buffer[2048];
    // A second of silence or a closed connection ends without an answer, while 16 KiB without a
    // blank line is still answered.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
        pollfd readable{connection, POLLIN, 0};
        if (::poll(&readable, 1, kPollMilliseconds * 10) <= 0) {
            return;
        }
        ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        request.append(buffer, static_cast<size_t>(got));
    }
    size_t targetStart = request.find(' ');
    size_t targetEnd =
        targetStart == std::string::npos ? targetStart : request.find(' ', targetStart + 1);
    // The target is the text between the first two spaces, as in "GET /software/355?product
    // HTTP/1.1". A request without two spaces gets the other answer.
    bool product = targetEnd != std::string::npos &&
                   request.substr(targetStart + 1, targetEnd - targetStart - 1) == kProductTarget;
    std::string answer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answer = product ? product_ : other_;
    }
    quibex::test::LoopbackSocketServer::SendAndFinish(connection, answer);
}

}  // namespace quibex::fuzz
