#pragma once
// A fresh machine with the process-wide tracker started on it, and the
// records the analytics library holds, parsed.

#include <json/json.h>

#include <string>
#include <vector>

#include "FreshMachine.h"
#include "Json.h"
#include "analytics/sdk/Sdk.h"
#include "analytics/tracker/UsageTracker.h"

namespace quibex::test {

// A collector address nothing listens on: uploads fail at once.
inline constexpr const char* kNoCollector = "http://127.0.0.1:9/sa?project=pc";

inline kelto::usage::TrackerInitParams InstallerParams(
    const std::string& collectorUrl = kNoCollector) {
    kelto::usage::TrackerInitParams params;
    params.appName = "Quibex.downloader";
    params.appVersion = "1.7.9";
    params.appStore = "quibex-setup";
    params.downloadAppId = "Quibex";
    params.collectorUrl = collectorUrl;
    return params;
}

class TrackerWorld : public FreshMachine {
protected:
    void TearDown() override {
        kelto::usage::ResetTracker();
        FreshMachine::TearDown();
    }

    std::shared_ptr<kelto::usage::UsageTracker> Start(
        const kelto::usage::TrackerInitParams& params = InstallerParams()) {
        kelto::usage::CreateTracker(params);
        return kelto::usage::GetTracker();
    }

    // The records queued in the analytics library, oldest first.
    std::vector<Json::Value> Queued() const {
        std::vector<Json::Value> records;
        const auto sdk = usage_analytics::Sdk::Instance();
        if (!sdk) {
            return records;
        }
        for (const std::string& text : sdk->consumer().QueuedRecords()) {
            records.push_back(ParseLenientJson(text));
        }
        return records;
    }

    // Queued "track" (or "track_signup") records with this event name.
    std::vector<Json::Value> Events(const std::string& name) const {
        std::vector<Json::Value> events;
        for (const Json::Value& record : Queued()) {
            const std::string type = record["type"].asString();
            if ((type == "track" || type == "track_signup") && record["event"].asString() == name) {
                events.push_back(record);
            }
        }
        return events;
    }
};

}  // namespace quibex::test
