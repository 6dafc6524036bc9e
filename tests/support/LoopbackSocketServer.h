#pragma once
// A bare TCP server on 127.0.0.1 with an ephemeral port, for servers that
// must answer what no HTTP library would send: accepts one connection at a
// time on a thread of its own and hands it to the owner's answer function,
// then closes it. Serves from construction until destruction, which waits
// for the answer in hand. The owner declares it after everything its answer
// function uses, so it stops first. No GoogleTest: fuzz targets link it too.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace quibex::test {

class LoopbackSocketServer {
public:
    using AnswerFunction = std::function<void(int connection)>;

    // Throws std::runtime_error with `what` when it cannot listen.
    // `pollMilliseconds` is how long it waits for a connection before it
    // looks whether it should stop.
    LoopbackSocketServer(int backlog, int pollMilliseconds, const std::string& what,
                         AnswerFunction answer);
    ~LoopbackSocketServer();
    LoopbackSocketServer(const LoopbackSocketServer&) = delete;
    LoopbackSocketServer& operator=(const LoopbackSocketServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string base() const;
    // True once destruction has begun; a long answer looks at it.
    bool stopping() const { return stopping_.load(); }

    // Sends every byte it can and ends the connection's sending side.
    static void SendAndFinish(int connection, std::string_view bytes);

private:
    void Serve();

    AnswerFunction answer_;
    int pollMilliseconds_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace quibex::test
