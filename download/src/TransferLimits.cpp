/*
 * Applies the shared time-out, speed and redirect limits and the certificate store to a handle.
 * Every setopt result is OR-ed together, so any refusal makes the return non-zero.
 */
#include "TransferLimits.h"

#include "TransferTrust.h"

namespace {

constexpr long kConnectTimeoutSeconds = 60;
constexpr long kLowSpeedBytesPerSecond = 1;
constexpr long kLowSpeedSeconds = 5;
constexpr long kMaxRedirects = 30;

}  // namespace

int LimitTransfer(CURL* handle) {
    int options = 0;
    // Without NOSIGNAL libcurl may use signals for time-outs, which does not mix with transfers on
    // several threads.
    options |= curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    options |= curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    options |= curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
    options |= curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    options |= curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    options |= TrustMachineCertificates(handle);
    return options;
}
