#pragma once
// Injected faults of the package server: what a faulty answer does
// differently, and which requests a fault applies to. A fault is written as
// "key=value" pairs separated by "&" or "," (the same keys as the query
// parameters of a single request):
//
//   status=<code>        answer with this HTTP status and no package bytes
//   close_after=<n>      close the connection after n body bytes
//   stall_after=<n>      after n body bytes send nothing for stall_seconds
//   stall_seconds=<s>    (default 30 when stall_after is given)
//   rate=<bytes/s>       throttle the body to this rate
//   digest=wrong|upper|missing   the digest segment of a product redirect
//   short=<n>            the body ends n bytes before its announced end, then
//                        the connection closes
//   long=<n>             n bytes more follow the announced body
//   head_length=<n>      a HEAD request announces n bytes instead of the size
//   redirect=<url>       answer 302 to <url> (any scheme: ftp://, file://,
//                        http:// from an https server, ...)
//   range_reply=whole|shifted   a request with a Range header gets the whole
//                        file with 200, or 206 with the bytes and the
//                        Content-Range of a range one byte further on
//
// A rule adds: path=<exact path, or a prefix ending in "*">,
// method=GET|HEAD, range=<start of the Range header, e.g. "bytes=1048576-">
// and times=<n> (the first n matching requests; default all). A rule without
// a fault key lets its requests through untouched.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quibex::tools {

enum class DigestFault { None, Wrong, Upper, Missing };
enum class RangeFault { None, Whole, Shifted };

struct Fault {
    int status = 0;
    int64_t closeAfter = -1;
    int64_t stallAfter = -1;
    int stallSeconds = 30;
    int64_t rate = 0;
    DigestFault digest = DigestFault::None;
    int64_t shortBy = 0;
    int64_t longBy = 0;
    int64_t headLength = -1;
    std::string redirect;
    RangeFault rangeReply = RangeFault::None;
};

struct FaultRule {
    std::string path;    // "" = every path
    std::string method;  // "" = GET and HEAD
    std::string range;   // "" = any; otherwise the Range header starts with it
    int times = -1;      // -1 = every matching request
    Fault fault;

    bool matches(std::string_view requestMethod, std::string_view requestPath,
                 std::string_view requestRange = {}) const;
};

// Sets one fault key; false (with a reason) for an unknown key or a bad value.
bool ApplyFaultKey(Fault& fault, std::string_view key, std::string_view value, std::string* error);
// Parses a whole rule; nullopt (with a reason) when a pair is malformed.
std::optional<FaultRule> ParseFaultRule(std::string_view text, std::string* error);

}  // namespace quibex::tools
