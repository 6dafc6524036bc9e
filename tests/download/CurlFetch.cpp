/*
 * Sends one libcurl request and returns its status, body, announced length and redirect target
 * without following it. A failed easy-handle init returns the defaults, curlCode -1.
 */
#include "CurlFetch.h"

#include <curl/curl.h>

namespace quibex::test {

namespace {
// Returning fewer bytes than handed over would make libcurl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}
}  // namespace

FetchResult Fetch(const std::string& url, const std::string& range, bool head,
                  long lowSpeedSeconds) {
    FetchResult result;
    CURL* handle = curl_easy_init();
    if (handle == nullptr) {
        return result;
    }
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // Peer and host checks are off, so a self-signed test certificate does not stop the request.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    if (!range.empty()) {
        curl_easy_setopt(handle, CURLOPT_RANGE, range.c_str());
    }
    if (head) {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    }
    // Aborts the request if it averages under 1 byte per second for that many seconds.
    if (lowSpeedSeconds > 0) {
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
    }
    result.curlCode = curl_easy_perform(handle);
    // Stays 0 when no response arrived.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
    curl_off_t length = -1;
    // libcurl reports -1 when the length is unknown, and that value is kept.
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
        result.contentLength = static_cast<double>(length);
    }
    char* location = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
        location != nullptr) {
        // Copied into the string before curl_easy_cleanup, which frees the handle's memory that
        // location points into.
        result.location = location;
    }
    curl_easy_cleanup(handle);
    return result;
}

}  // namespace quibex::test
