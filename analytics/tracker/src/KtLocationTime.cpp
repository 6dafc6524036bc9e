/*
 * Looks up the device's location from a web service on one detached background thread and keeps
 * the result for others to read. start creates the shared client and its thread, which posts a
 * signed request, parses the JSON reply, and retries every five seconds until a location is known
 * or stop is asked. The location is touched only under the client's mutex, always taken with
 * try-lock so no one waits on it. stop takes the client out of the global and waits for its
 * thread, so a later start begins with no location.
 */
#include "analytics/tracker/KtLocationTime.h"

#include <curl/curl.h>
#include <json/json.h>
#include <openssl/evp.h>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "analytics/tracker/Utf8Text.h"
#include "platform/Environment.h"
#include "platform/Threads.h"
#include "platform/Time.h"

namespace kelto::usage {

namespace {

// The application's secret for signing service requests.
constexpr const char* kAppSecret = "Qx2yXd7Re3Yo2Qy1";
constexpr long kTotalTimeoutMs = 1000;
constexpr long kConnectTimeoutMs = 2000;
constexpr int kRetryWaitSteps = 50;  // 5 seconds in steps of 100 milliseconds
constexpr uint32_t kRetryStepMs = 100;
constexpr uint32_t kStopPollMs = 10;

// Shared by the global and the thread through shared_ptr, so the thread's copy stays alive after
// stop drops the global one.
struct Client {
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::mutex mutex;  // guards location
    LocationInfo location;
};

std::mutex gInstanceMutex;
std::shared_ptr<Client> gInstance;

// Reports every chunk as consumed, because a smaller count would make curl fail the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Returns true only when the lock was taken and the location is known. If the lock is held
// elsewhere, it returns false with mutexBusy set, so callers can tell "busy" from "not known".
bool KnownUnderTryLock(Client& client, bool* mutexBusy) {
    std::unique_lock<std::mutex> lock(client.mutex, std::try_to_lock);
    *mutexBusy = !lock.owns_lock();
    return lock.owns_lock() && client.location.known();
}

// Sends the time in whole seconds and its credential as headers, and returns the body only for a
// completed transfer with status 200. The header list is detached from the reused handle before it
// is freed.
std::optional<std::string> Post(CURL* handle) {
    const std::string timeText = std::to_string(platform::UnixTimeMilliseconds() / 1000);
    const std::string credential = KtLocationTime::Credential(timeText);
    const std::string url = KtLocationTime::ServiceUrl();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type:application/json");
    headers = curl_slist_append(headers, ("X-HM-Time:" + timeText).c_str());
    headers = curl_slist_append(headers, ("X-HM-Credential:" + credential).c_str());

    std::string body;
    curl_easy_reset(handle);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    // The answer feeds the identity file: only from the real service.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    if (result != CURLE_OK || status != 200) {
        return std::nullopt;
    }
    return body;
}

// Nothing is sent while a location is known or the lock is held. The reply is parsed into a copy
// of the current location, so absent members keep their old values. The copy is kept only if
// parsing succeeds and the lock is free at that moment; otherwise the reply is dropped and the
// next round tries again.
void Query(Client& client, CURL* handle) {
    bool busy = false;
    if (KnownUnderTryLock(client, &busy) || busy) {
        return;
    }
    const std::optional<std::string> reply = Post(handle);
    if (!reply) {
        return;
    }
    const std::string body = NormalizeUtf8(*reply);
    std::unique_lock<std::mutex> lock(client.mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        return;
    }
    LocationInfo parsed = client.location;
    if (KtLocationTime::ParseReply(body, &parsed)) {
        client.location = parsed;
    }
}

// Without a curl handle, the thread only clears running. Between rounds it waits 5 seconds in 100
// ms steps, so stop is noticed within one step.
void Lookup(std::shared_ptr<Client> client) {
    CURL* handle = curl_easy_init();
    if (handle == nullptr) {
        client->running = false;
        return;
    }
    bool busy = false;
    while (!client->stop) {
        if (KnownUnderTryLock(*client, &busy)) {
            break;
        }
        Query(*client, handle);
        if (KnownUnderTryLock(*client, &busy)) {
            break;
        }
        bool stopped = false;
        for (int step = 0; step < kRetryWaitSteps; ++step) {
            if (client->stop) {
                stopped = true;
                break;
            }
            platform::Sleep(kRetryStepMs);
        }
        if (stopped) {
            break;
        }
    }
    curl_easy_cleanup(handle);
    client->running = false;
}

std::string HexMd5(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        return {};
    }
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

bool StartThread(const std::shared_ptr<Client>& client) {
    client->stop = false;
    client->running = true;
    try {
        std::thread(Lookup, client).detach();
    } catch (const std::system_error&) {
        client->running = false;
        return false;
    }
    return true;
}

}  // namespace

void KtLocationTime::start() {
    std::lock_guard<std::mutex> guard(gInstanceMutex);
    if (!gInstance) {
        gInstance = std::make_shared<Client>();
        StartThread(gInstance);
        return;
    }
    bool busy = false;
    // Restarts the thread only when none is running, no location is known yet, and the lock is
    // free.
    if (!gInstance->running && !KnownUnderTryLock(*gInstance, &busy) && !busy) {
        StartThread(gInstance);
    }
}

void KtLocationTime::stop() {
    std::shared_ptr<Client> client;
    {
        std::lock_guard<std::mutex> guard(gInstanceMutex);
        client = std::move(gInstance);
    }
    if (!client) {
        return;
    }
    client->stop = true;
    // The thread notices stop within one 100 ms wait step, but a request already under way first
    // runs until its curl timeout.
    while (client->running) {
        platform::Sleep(kStopPollMs);
    }
    client->stop = false;
}

bool KtLocationTime::hasLocation(LocationInfo* location) {
    std::shared_ptr<Client> client;
    {
        std::lock_guard<std::mutex> guard(gInstanceMutex);
        client = gInstance;
    }
    if (!client) {
        return false;
    }
    std::unique_lock<std::mutex> lock(client->mutex, std::try_to_lock);
    if (!lock.owns_lock() || !client->location.known()) {
        return false;
    }
    if (location != nullptr) {
        *location = client->location;
    }
    return true;
}

std::string KtLocationTime::ServiceUrl() {
    const std::optional<std::wstring> configured =
        platform::GetEnvironmentVariable(L"QUIBEX_LOCATION_URL");
    if (!configured || configured->empty()) {
        return kDefaultServiceUrl;
    }
    std::string url = WideToUtf8(*configured);
    const size_t scheme = url.find("://");
    const size_t pathStart = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (pathStart == std::string::npos) {
        url += kServicePath;
    }
    return url;
}

// Lowercase MD5 hex over the service path, "&&", kAppSecret, "&" and the time text, in that order;
// the same time text is sent as X-HM-Time.
std::string KtLocationTime::Credential(const std::string& timeText) {
    return HexMd5(std::string(kServicePath) + "&&" + kAppSecret + "&" + timeText);
}

// A body without the text "country" is refused before parsing. Each member is copied only when it
// is a JSON string, and the other fields stay as they were. Any parsed object returns true, even
// when nothing was copied.
bool KtLocationTime::ParseReply(const std::string& body, LocationInfo* location) {
    if (body.find("country") == std::string::npos) {
        return false;
    }
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(body.data(), body.data() + body.size(), &root, &errors);
    } catch (const std::exception&) {
        parsed = false;  // nested beyond the reader's depth limit: refused, not a crash
    }
    if (!parsed || !root.isObject()) {
        return false;
    }
    const struct {
        const char* member;
        std::string LocationInfo::*field;
    } kMembers[] = {
        {"ip", &LocationInfo::ip},
        {"country", &LocationInfo::country},
        {"country_code", &LocationInfo::countryCode},
        {"province", &LocationInfo::province},
        {"city", &LocationInfo::city},
    };
    for (const auto& m : kMembers) {
        const Json::Value& value = root[m.member];
        if (value.isString()) {
            location->*(m.field) = value.asString();
        }
    }
    return true;
}

}  // namespace kelto::usage
