#pragma once
// One HTTP POST through libcurl, as the upload sends it: no certificate
// checks, 3-second total time-out, no redirects. Any thread; no shared state.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace usage_analytics {

struct HttpResponse {
    int status = -1;  // the HTTP status code, or -1 when the transfer failed
    std::string body;
    std::map<std::string, std::string> headers;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr char kUserAgent[] = "UsageAnalytics CPP SDK 0.9";
inline constexpr long kPostTimeoutSeconds = 3;

class HttpPoster {
public:
    // An empty `contentType` sends none of our own (libcurl then sends its
    // default form type).
    HttpResponse Post(const std::string& url, const std::string& body,
                      const std::string& contentType, const HeaderList& extraHeaders) const;
};

}  // namespace usage_analytics
