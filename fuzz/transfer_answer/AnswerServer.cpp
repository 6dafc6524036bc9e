#include "AnswerServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quibex::fuzz {

namespace {
constexpr int kPollMilliseconds = 100;
constexpr size_t kMaxRequestBytes = 16 * 1024;
}  // namespace

AnswerServer::AnswerServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the answer server cannot listen on loopback");
    }
    base_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    thread_ = std::thread([this] { Serve(); });
}

AnswerServer::~AnswerServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

void AnswerServer::SetAnswers(std::string product, std::string other) {
    std::lock_guard<std::mutex> lock(mutex_);
    product_ = std::move(product);
    other_ = std::move(other);
}

void AnswerServer::Serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMilliseconds) <= 0) {
            continue;
        }
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            Answer(connection);
            ::close(connection);
        }
    }
}

void AnswerServer::Answer(int connection) {
    std::string request;
    char buffer[2048];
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
    bool product = targetEnd != std::string::npos &&
                   request.substr(targetStart + 1, targetEnd - targetStart - 1) == kProductTarget;
    std::string answer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answer = product ? product_ : other_;
    }
    size_t sent = 0;
    while (sent < answer.size()) {
        ssize_t wrote =
            ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            break;
        }
        sent += static_cast<size_t>(wrote);
    }
    ::shutdown(connection, SHUT_WR);
}

}  // namespace quibex::fuzz
