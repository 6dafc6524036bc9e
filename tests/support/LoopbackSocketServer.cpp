/*
 * The constructor binds port 0 on loopback, listens, reads back the port the kernel chose, and
 * starts the Serve thread. Serve waits on the listener with a poll timeout, accepts one
 * connection, runs the answer function on it synchronously, and then closes it. The destructor
 * sets `stopping_` and joins the thread. Stopping therefore takes up to one poll interval plus the
 * answer in progress.
 */
#include "LoopbackSocketServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace quibex::test {

LoopbackSocketServer::LoopbackSocketServer(int backlog, int pollMilliseconds,
                                           const std::string& what, AnswerFunction answer)
    : answer_(std::move(answer)), pollMilliseconds_(pollMilliseconds) {
    // The zeroed address leaves the port at 0, so the kernel picks an ephemeral port, which
    // getsockname later reads back.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, backlog) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // On failure the listener is closed and no thread has been started, so throwing leaves
        // nothing behind.
        if (listener_ >= 0) {
            ::close(listener_);
        }
        throw std::runtime_error(what);
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

LoopbackSocketServer::~LoopbackSocketServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string LoopbackSocketServer::base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackSocketServer::Serve() {
    while (!stopping_) {
        pollfd waiting{listener_, POLLIN, 0};
        // A timeout and an error both lead back to the `stopping_` check.
        if (::poll(&waiting, 1, pollMilliseconds_) <= 0) {
            continue;
        }
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            // The answer runs on the server thread, so further connections wait in the backlog
            // until it returns.
            answer_(connection);
            ::close(connection);
        }
    }
}

// Handles partial sends by looping and stops at the first error; MSG_NOSIGNAL turns a closed peer
// into an error instead of SIGPIPE. Shutting down the write side sends end-of-stream to a peer
// reading to the end, while Serve still closes the descriptor.
void LoopbackSocketServer::SendAndFinish(int connection, std::string_view bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t put = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) {
            break;
        }
        sent += static_cast<size_t>(put);
    }
    ::shutdown(connection, SHUT_WR);
}

}  // namespace quibex::test
