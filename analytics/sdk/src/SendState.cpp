/*
 * Holds the outcome of the last POST attempt in one mutex-guarded flag, which reads false until
 * the first attempt.
 */
#include "analytics/sdk/SendState.h"

#include <mutex>

#include "SendStateUpdate.h"

namespace usage_analytics {

namespace {
std::mutex sendStateLock;
bool lastSendOk = false;
}  // namespace

bool LastSendOk() {
    std::lock_guard<std::mutex> guard(sendStateLock);
    return lastSendOk;
}

void SetLastSendOk(bool ok) {
    std::lock_guard<std::mutex> guard(sendStateLock);
    lastSendOk = ok;
}

}  // namespace usage_analytics
