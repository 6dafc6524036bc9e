#pragma once
// The hops a package request may take. Redirects lead only to http and https
// addresses, and once a hop went over https no later hop goes back to plain
// http, where anyone on the way could answer in the server's name. libcurl
// refuses other schemes itself; a downgrade is stopped before its request is
// sent. One guard per transfer, alive until the transfer has returned; used
// on the transfer's thread only.

#include <curl/curl.h>

#include <string>

class RedirectGuard {
public:
    RedirectGuard() = default;
    RedirectGuard(const RedirectGuard&) = delete;
    RedirectGuard& operator=(const RedirectGuard&) = delete;

    // Sets the rules on `handle` (again after every reset); non-zero when
    // libcurl refused one of them.
    int Apply(CURL* handle);
    // The transfer's result, with a refused hop as CURLE_UNSUPPORTED_PROTOCOL;
    // a refusal is written to the diagnostic log under `tag`. Afterwards the
    // handle no longer refers to the guard.
    [[nodiscard]] int Judge(int result, const wchar_t* tag);
    // Judge found a hop that is not followed.
    bool Refused() const { return refused_; }

private:
    static int BeforeRequest(void* guard, char* serverIp, char* localIp, int serverPort,
                             int localPort);

    CURL* handle_ = nullptr;
    bool secureHopSeen_ = false;
    std::string downgradedTo_;
    bool refused_ = false;
    char error_[CURL_ERROR_SIZE] = {};
};
