#pragma once
// What the failing requests of a download run met, so that the failure
// prompt can name the cause in the user's words: libcurl's code of the last
// failed request and the last HTTP status a server refused with. Written by
// the run's threads (any of them), read by the owner after DL_CODE_FAIL.

#include <curl/curl.h>

#include <atomic>

struct TransferFailure {
    int transferCode = 0;  // libcurl's code of the last failed request; 0 when none failed
    long httpStatus = 0;   // the last status of 400 or above; 0 when no server refused
};

class TransferFailureNote {
public:
    // Forgets the last run's requests.
    void Clear();
    // One finished request: its result and, when it has one, the handle's answer.
    void Note(CURL* handle, int result);
    [[nodiscard]] TransferFailure Get() const;

private:
    std::atomic<int> transferCode_{0};
    std::atomic<long> httpStatus_{0};
};
