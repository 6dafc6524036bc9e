/*
 * Sends one batch text to the collector as an HTTP POST and records whether it was accepted. Only
 * status 200 counts as success. A body that fails to encode returns false before any request is
 * made or any state is updated.
 */
#include "ErrorStream.h"
#include "SendStateUpdate.h"
#include "analytics/sdk/EncodeBody.h"
#include "analytics/sdk/RecordConsumer.h"
#include "platform/DebugOutput.h"

namespace usage_analytics {

namespace {
constexpr int kStatusOk = 200;
}

bool RecordConsumer::SendBatch(const std::string& text) {
    auto [encoded, body] = EncodeBody(text);
    if (!encoded) {
        return false;
    }
    const HttpResponse response = sender_->Post(collectorUrl_, body, "", extraHeaders_);
    const bool ok = response.status == kStatusOk;
    if (!ok) {
        // OutputDebugString adds no line break of its own.
        platform::OutputDebugTextNarrow("[usage] UsageAnalytics SDK send failed\n");
        WriteErrorLine("UsageAnalytics SDK send failed: " + response.body);
    }
    SetLastSendOk(ok);
    return ok;
}

}  // namespace usage_analytics
