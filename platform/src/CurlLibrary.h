#pragma once
// libcurl loaded at run time: its entry points, resolved once. Any thread.

#include <curl/curl.h>

namespace platform::detail {

struct CurlEntryPoints {
    bool loaded = false;
    CURLcode (*globalInit)(long) = nullptr;
    void (*globalCleanup)() = nullptr;
    CURL* (*easyInit)() = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    void (*easyReset)(CURL*) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
};

// The entry points; loads libcurl on the first call, or waits while the
// loading thread does. `loaded` is false when libcurl cannot be loaded.
const CurlEntryPoints& Curl();

}  // namespace platform::detail
