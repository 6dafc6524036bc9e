/*
 * Sends one POST through libcurl and collects the response status, body and headers into an
 * HttpResponse. A fresh easy handle and header list are built for each call and freed on return.
 * Every failure shows as status -1 with a message in the body. Only failures in setting up the
 * handle or headers are also written to standard error.
 */
#include "analytics/sdk/HttpPoster.h"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <stdexcept>

#include "ErrorStream.h"

namespace usage_analytics {

namespace {

constexpr char kWhitespace[] = " \t\r\n";
constexpr char kNoValue[] = "present";

// Cuts spaces, tabs, CR and LF at both ends; all-whitespace text gives an empty string.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string::npos) {
        return std::string();
    }
    const std::size_t last = text.find_last_not_of(kWhitespace);
    return text.substr(first, last - first + 1);
}

// Returning the full byte count tells libcurl that everything was taken; a smaller count would
// abort the transfer.
size_t CollectBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

size_t CollectHeader(char* data, size_t size, size_t count, void* target) {
    auto* headers = static_cast<std::map<std::string, std::string>*>(target);
    const std::string line(data, size * count);
    const std::size_t colon = line.find(':');
    // Lines without a colon, such as the status line, are kept as names with the value "present".
    // The blank line that closes the headers trims to empty and is skipped.
    if (colon == std::string::npos) {
        const std::string name = Trim(line);
        if (!name.empty()) {
            (*headers)[name] = kNoValue;
        }
    } else {
        (*headers)[Trim(line.substr(0, colon))] = Trim(line.substr(colon + 1));
    }
    return size * count;
}

struct CurlHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

HttpResponse HttpPoster::Post(const std::string& url, const std::string& body,
                              const std::string& contentType,
                              const HeaderList& extraHeaders) const {
    HttpResponse response;
    try {
        std::unique_ptr<CURL, CurlHandleDeleter> handle(curl_easy_init());
        if (!handle) {
            throw std::runtime_error("Couldn't initialize curl handle");
        }
        CURL* curl = handle.get();
        std::unique_ptr<curl_slist, HeaderListDeleter> headerList;
        // curl_slist_append returns the list head, or null and leaves the old list untouched. The
        // old pointer is released before reset because the new head can be the same list, which
        // reset would otherwise free.
        const auto addHeader = [&](const std::string& line) {
            curl_slist* grown = curl_slist_append(headerList.get(), line.c_str());
            if (grown == nullptr) {
                throw std::runtime_error("Couldn't build the request headers");
            }
            (void)headerList.release();
            headerList.reset(grown);
        };
        // An empty content type adds no header.
        if (!contentType.empty()) {
            addHeader("Content-Type: " + contentType);
        }
        for (const auto& [name, value] : extraHeaders) {
            addHeader(name + ": " + value);
        }

        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // Certificates are verified, as for package transfers: records name
        // the user's machine and must reach the collector and nobody else.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, kPostTimeoutSeconds);
        // With this set, libcurl's timeouts use no signals, which matters when several threads
        // post at once.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Redirects are not followed; a 3xx status is returned as it is.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        // The explicit size lets a body with any bytes, including zero bytes, be sent; without it
        // libcurl would measure the data with strlen.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        if (headerList) {
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());
        }
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &response.headers);

        const CURLcode result = curl_easy_perform(curl);
        // The status stays -1 when no response code can be read.
        long status = -1;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        // A failed transfer replaces any partial body with libcurl's error text.
        if (result != CURLE_OK) {
            response.status = -1;
            response.body = curl_easy_strerror(result);
        }
    } catch (const std::exception& error) {
        WriteErrorLine(error.what());
        response.status = -1;
        response.body = error.what();
    }
    return response;
}

}  // namespace usage_analytics
