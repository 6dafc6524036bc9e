#pragma once
// The body of one file answer: reads the file at the offsets the HTTP layer
// asks for and carries out the answer's fault (drop, stall, throttle, short or
// long body) on the way.

#include <chrono>
#include <cstdint>
#include <vector>

#include "package_server/Fault.h"

namespace httplib {
struct DataSink;
}

namespace quibex::tools {

class PackageServer;

class BodyStream {
public:
    // Takes ownership of the open file descriptor `fd`.
    BodyStream(int fd, const Fault& fault, PackageServer& server);
    ~BodyStream();
    BodyStream(const BodyStream&) = delete;
    BodyStream& operator=(const BodyStream&) = delete;

    // One step of the body: `length` bytes from `offset` are still due.
    // False ends the answer and closes the connection.
    bool provide(size_t offset, size_t length, httplib::DataSink& sink);

private:
    int fd_;
    Fault fault_;
    PackageServer& server_;
    int64_t sent_ = 0;
    bool stalled_ = false;
    std::chrono::steady_clock::time_point started_;
    std::vector<char> buffer_;
};

}  // namespace quibex::tools
