#include "RedirectGuard.h"

#include <cctype>
#include <cstring>

#include "platform/Text.h"
#include "utils/Log.h"
#include "utils/Text.h"

namespace {

constexpr char kFollowedSchemes[] = "http,https";

// Schemes compare without regard to case ("HTTP://" is http).
bool HasScheme(const char* url, const char* scheme) {
    if (url == nullptr) {
        return false;
    }
    size_t i = 0;
    for (; scheme[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) {
            return false;
        }
    }
    return std::strncmp(url + i, "://", 3) == 0;
}

std::wstring Wide(const std::string& utf8) {
    return Utils::MultiByteToWide(utf8, platform::kCodePageUtf8);
}

}  // namespace

int RedirectGuard::Apply(CURL* handle) {
    handle_ = handle;
    secureHopSeen_ = false;
    refused_ = false;
    downgradedTo_.clear();
    error_[0] = '\0';
    int options = 0;
    options |= curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kFollowedSchemes);
    options |= curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &BeforeRequest);
    options |= curl_easy_setopt(handle, CURLOPT_PREREQDATA, this);
    options |= curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_);
    return options;
}

// libcurl asks before every request it sends, the first and each redirect's;
// the effective URL is then the address of that request.
int RedirectGuard::BeforeRequest(void* guard, char*, char*, int, int) {
    auto* self = static_cast<RedirectGuard*>(guard);
    char* url = nullptr;
    if (curl_easy_getinfo(self->handle_, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK) {
        return CURL_PREREQFUNC_OK;
    }
    if (HasScheme(url, "https")) {
        self->secureHopSeen_ = true;
    } else if (self->secureHopSeen_ && HasScheme(url, "http")) {
        self->downgradedTo_ = url;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

int RedirectGuard::Judge(int result, const wchar_t* tag) {
    // The handle may outlive the guard (its caller reads it afterwards).
    curl_easy_setopt(handle_, CURLOPT_PREREQFUNCTION, nullptr);
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, nullptr);
    if (!downgradedTo_.empty()) {
        refused_ = true;
        Utils::LogStatement(QUIBEX_LOG_PREFIX L"redirect refused: from https back to http (%s)\r\n",
                            tag, __LINE__, Wide(downgradedTo_));
        return CURLE_UNSUPPORTED_PROTOCOL;
    }
    char* url = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &url);
    // libcurl says "unsupported protocol" for HTTP/0.9 answers too; a refused
    // redirect is the one that left http and https behind.
    if (result == CURLE_UNSUPPORTED_PROTOCOL && !HasScheme(url, "http") &&
        !HasScheme(url, "https")) {
        refused_ = true;
        Utils::LogStatement(
            QUIBEX_LOG_PREFIX L"redirect refused: only http and https are followed (%s: %s)\r\n",
            tag, __LINE__, Wide(url != nullptr ? url : ""), Wide(error_));
    }
    return result;
}
