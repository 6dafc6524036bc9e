#pragma once
// A cpp-httplib server on 127.0.0.1 with an ephemeral port, listening on its
// own thread from construction until destruction. Register handlers on
// `server()` before calling `start()`.

#include <httplib.h>

#include <string>
#include <thread>

namespace quibex::test {

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& server() { return server_; }
    // Binds an ephemeral loopback port and starts serving; returns the port.
    int start();
    void stop();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path = "/") const;

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace quibex::test
