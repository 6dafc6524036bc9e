// libcurl loaded on first use: nothing of it is mapped before, every kind of
// option and information reaches the real library, initialised with the
// flags chosen at the start, and calls from two threads at once both wait
// for the one loading.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <string>

#include "LoopbackHttpServer.h"
#include "platform/TransferLibrary.h"

namespace quibex::test {
namespace {

bool Mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(library) != std::string::npos) {
            return true;
        }
    }
    return false;
}

size_t Append(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// One process, one loading: the cases run in this order.
TEST(TransferLibrary, LoadsOnFirstUseAndForwardsEveryKindOfArgument) {
    ASSERT_FALSE(Mapped("libcurl")) << "libcurl is mapped before anything asked for it";

    LoopbackHttpServer http;
    // The server answers the range itself.
    http.server().Get("/body", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("0123456789abcdef", "application/octet-stream");
    });
    ASSERT_GT(http.start(), 0);

    platform::SetTransferLibraryInitFlags(CURL_GLOBAL_ALL);
    ASSERT_FALSE(Mapped("libcurl")) << "choosing the flags loads nothing";
    // Two threads call in at once: one loads, the other waits for it.
    auto ready = std::async(std::launch::async, [] { return platform::TransferLibraryReady(); });
    auto transfer = std::async(std::launch::async, [&http] {
        std::string received;
        CURL* handle = curl_easy_init();
        if (handle == nullptr) {
            return std::string("no handle");
        }
        curl_slist* headers = curl_slist_append(nullptr, "X-Test: 1");
        CURLcode set = curl_easy_setopt(handle, CURLOPT_URL, http.url("/body").c_str());
        set = static_cast<CURLcode>(set | curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L));
        set = static_cast<CURLcode>(set | curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers));
        set = static_cast<CURLcode>(set | curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Append));
        set = static_cast<CURLcode>(set | curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received));
        set = static_cast<CURLcode>(
            set | curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(10)));
        const CURLcode performed = set == CURLE_OK ? curl_easy_perform(handle) : set;
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        curl_easy_cleanup(handle);
        curl_slist_free_all(headers);
        return std::string(curl_easy_strerror(performed)) + " " + std::to_string(status) + " " +
               std::to_string(length) + " " + received;
    });
    EXPECT_EQ(transfer.get(), std::string(curl_easy_strerror(CURLE_OK)) + " 206 6 abcdef");
    EXPECT_TRUE(ready.get());
    EXPECT_TRUE(Mapped("libcurl"));
    platform::ReleaseTransferLibrary();
}

}  // namespace
}  // namespace quibex::test
