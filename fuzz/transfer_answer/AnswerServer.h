#pragma once
// A loopback HTTP server inside the fuzzer's process: every connection gets
// one fixed answer and is closed, the answer chosen by the request's target
// (kProductTarget or anything else). Answers change between requests of
// different inputs; the server lives until the process ends.

#include <mutex>
#include <string>

#include "LoopbackSocketServer.h"

namespace quibex::fuzz {

class AnswerServer {
public:
    // The product address; a redirect to "/<digest>/<file>" never equals it.
    static constexpr const char* kProductTarget = "/software/355?product";

    AnswerServer();
    ~AnswerServer();
    AnswerServer(const AnswerServer&) = delete;
    AnswerServer& operator=(const AnswerServer&) = delete;

    void SetAnswers(std::string product, std::string other);
    // "http://127.0.0.1:<port>"
    const std::string& base() const { return base_; }

private:
    void Answer(int connection);

    std::mutex mutex_;
    std::string product_;
    std::string other_;
    // After the fields its answers use, so it stops before they go.
    quibex::test::LoopbackSocketServer server_;
    std::string base_;
};

}  // namespace quibex::fuzz
