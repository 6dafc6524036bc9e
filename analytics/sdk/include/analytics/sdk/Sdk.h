#pragma once
// The analytics library's process-wide instance: identity (distinct id and
// login flag), the super properties copied into every event, and the record
// consumer. Every operation acts on the instance and does nothing (false)
// while none exists. Records may be built on any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "analytics/sdk/PropertiesNode.h"
#include "analytics/sdk/RecordConsumer.h"
#include "analytics/sdk/RecordText.h"

namespace usage_analytics {

inline constexpr char kLibName[] = "cpp";
inline constexpr char kLibVersion[] = "0.9";
inline constexpr char kLibMethod[] = "code";

class Sdk {
public:
    ~Sdk();
    Sdk(const Sdk&) = delete;
    Sdk& operator=(const Sdk&) = delete;

    // Creates the instance when none exists; false (and no instance) when the
    // distinct id is refused. `dataFilePath` is a Windows path, a file or a
    // folder; `collectorUrl` the endpoint of the uploads.
    [[nodiscard]] static bool Init(const std::string& dataFilePath, const std::string& collectorUrl,
                                   const std::string& distinctId, bool isLoginId);
    // Closes the consumer (stores unsent records) and releases the instance;
    // waits for a flush job that is running.
    static void Destroy();
    // The instance, or null; holding it keeps it alive.
    static std::shared_ptr<Sdk> Instance();

    static bool TrackEvent(const std::string& eventName, const PropertiesNode& properties);
    // Records "$SignUp"; afterwards the login id is the distinct id.
    static bool TrackSignUp(const std::string& loginId);
    // "KtEventActivity" with "$ios_install_source".
    static bool TrackInstall(const PropertiesNode& properties);

    static bool SetProfile(const PropertiesNode& properties);
    static bool SetProfile(const std::string& key, const std::string& value);
    static bool SetProfile(const std::string& key, int32_t value);
    static bool SetProfile(const std::string& key, double value);
    static bool SetProfileOnce(const PropertiesNode& properties);
    static bool SetProfileOnce(const std::string& key, const std::string& value);
    static bool SetProfileOnce(const std::string& key, int32_t value);
    static bool SetProfileOnce(const std::string& key, double value);
    static bool IncrementProfile(const PropertiesNode& properties);
    static bool IncrementProfile(const std::string& key, int32_t value);
    static bool IncrementProfile(const std::string& key, double value);
    static bool AppendProfile(const PropertiesNode& properties);
    static bool AppendProfile(const std::string& key, const std::string& value);

    // The common step: check, build and queue one record.
    static bool BuildRecord(RecordType type, const std::string& eventName,
                            const PropertiesNode& properties, const std::string& distinctId,
                            const std::string& originalId);

    // Back to {"$lib": "cpp", "$lib_version": "0.9"}.
    static void ResetSuperProperties();
    static void MergeSuperProperties(const PropertiesNode& properties);
    static PropertiesNode SuperProperties();

    static std::string DistinctId();
    static void SetDistinctId(const std::string& distinctId);
    static bool IsLoginId();
    static void SetLoginId(bool isLoginId);

    // The consumer's full flush; false without an instance.
    static bool FlushAll();
    // What is not delivered yet goes into the data file at once: the process
    // that records a crash may end before its uploads do.
    static void SaveQueue();

    RecordConsumer& consumer() { return *consumer_; }

private:
    Sdk(const std::string& dataFilePath, const std::string& collectorUrl,
        const std::string& distinctId, bool isLoginId);
    // A profile record of `type` for the current distinct id.
    static bool BuildProfile(RecordType type, const PropertiesNode& properties);
    // `distinctId` null: the current distinct id.
    bool Build(RecordType type, const std::string& eventName, const PropertiesNode& properties,
               const std::string* distinctId, const std::string& originalId);
    void ResetSuperPropertiesLocked();

    // Identity and super properties change at login and locale changes while
    // other threads build records: a short lock of their own.
    mutable std::mutex identityLock_;
    // Replaced, never changed in place: a record holds the snapshot it started with.
    std::shared_ptr<const PropertiesNode> superProperties_;
    std::string distinctId_;
    bool isLoginId_ = false;
    // Declared last: closed first when the instance goes.
    std::unique_ptr<RecordConsumer> consumer_;
};

}  // namespace usage_analytics
