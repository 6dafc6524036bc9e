/*
 * Wraps a cpp-httplib server. `start` binds a loopback port and then serves it from
 * `listen_after_bind` on a separate thread. `stop` and the destructor stop the server and join
 * that thread.
 */
#include "LoopbackHttpServer.h"

#include <stdexcept>

namespace quibex::test {

LoopbackHttpServer::LoopbackHttpServer() = default;

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
}

int LoopbackHttpServer::start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("cannot bind a loopback port");
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Spins until the serving thread reports running, so the port is returned only once requests
    // will be handled.
    while (!server_.is_running()) {
        std::this_thread::yield();
    }
    return port_;
}

void LoopbackHttpServer::stop() {
    // The thread is joinable only after `start`, so `stop` does nothing on a server that never
    // started or that was already stopped.
    if (thread_.joinable()) {
        server_.stop();
        thread_.join();
    }
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace quibex::test
