/*
 * Keeps the latest failing libcurl code and the latest HTTP status of 400 or above. A success or a
 * lower status leaves the earlier values in place, and Clear sets both back to zero.
 */
#include "download/TransferFailure.h"

namespace {

constexpr long kFirstRefusingStatus = 400;

}  // namespace

void TransferFailureNote::Clear() {
    transferCode_ = 0;
    httpStatus_ = 0;
}

void TransferFailureNote::Note(CURL* handle, int result) {
    if (result != CURLE_OK) {
        transferCode_ = result;
    }
    long status = 0;
    if (handle != nullptr &&
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
        status >= kFirstRefusingStatus) {
        httpStatus_ = status;
    }
}

TransferFailure TransferFailureNote::Get() const {
    return TransferFailure{transferCode_.load(), httpStatus_.load()};
}
