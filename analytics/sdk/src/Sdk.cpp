/*
 * Exposes the SDK through static calls on one shared instance, kept in a process-wide slot under
 * InstanceLock. Each call copies the shared_ptr first, so the instance stays alive for the call
 * even if Destroy clears the slot meanwhile. With no instance, a call does nothing or returns
 * false. Identity and super properties sit under identityLock_: Build reads them there, makes the
 * record text outside the lock and hands it to the RecordConsumer.
 */
#include "analytics/sdk/Sdk.h"

#include <cstdlib>
#include <ctime>

#include "FlushJobLock.h"
#include "analytics/sdk/Validation.h"

namespace usage_analytics {

namespace {

constexpr char kSignUpEvent[] = "$SignUp";
constexpr char kInstallEvent[] = "KtEventActivity";
constexpr char kInstallSourceKey[] = "$ios_install_source";

std::mutex& InstanceLock() {
    static std::mutex lock;
    return lock;
}

// Empty until Init succeeds, and empty again after Destroy.
std::shared_ptr<Sdk>& InstanceSlot() {
    static std::shared_ptr<Sdk> instance;
    return instance;
}

// Each helper builds a one-entry node for the single-value overloads below; a value its setter
// refuses leaves the node empty.
PropertiesNode OneString(const std::string& key, const std::string& value) {
    PropertiesNode properties;
    properties.SetString(key, value);
    return properties;
}

PropertiesNode OneInteger(const std::string& key, int32_t value) {
    PropertiesNode properties;
    properties.SetNumber(key, value);
    return properties;
}

PropertiesNode OneNumber(const std::string& key, double value) {
    PropertiesNode properties;
    properties.SetNumber(key, value);
    return properties;
}

}  // namespace

bool Sdk::BuildProfile(RecordType type, const PropertiesNode& properties) {
    auto sdk = Instance();
    if (!sdk) {
        return false;
    }
    // Profile records use the current distinct ID and an empty event name; MakeRecordText applies
    // no super properties to them.
    return sdk->Build(type, "", properties, nullptr, "");
}

Sdk::Sdk(const std::string& dataFilePath, const std::string& collectorUrl,
         const std::string& distinctId, bool isLoginId)
    : distinctId_(distinctId),
      isLoginId_(isLoginId),
      consumer_(std::make_unique<RecordConsumer>(collectorUrl, dataFilePath)) {
    // Starts with the library's own $lib and $lib_version as super properties; no lock is needed
    // while the object is still being built.
    ResetSuperPropertiesLocked();
}

Sdk::~Sdk() {
    // Stores whatever is still queued in the data file.
    consumer_->Close();
}

bool Sdk::Init(const std::string& dataFilePath, const std::string& collectorUrl,
               const std::string& distinctId, bool isLoginId) {
    // The ID is checked before the lock. A second Init with an instance present returns true and
    // keeps the first instance's settings.
    if (!CheckId(distinctId, "Distinct ID")) {
        return false;
    }
    std::lock_guard<std::mutex> guard(InstanceLock());
    if (InstanceSlot()) {
        return true;
    }
    InstanceSlot().reset(new Sdk(dataFilePath, collectorUrl, distinctId, isLoginId));
    // Seeds std::rand, which NextTrackId draws from.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return true;
}

void Sdk::Destroy() {
    // A running flush job finishes first; later ones find no instance.
    std::lock_guard<std::mutex> jobGuard(FlushJobLock());
    std::shared_ptr<Sdk> released;
    {
        std::lock_guard<std::mutex> guard(InstanceLock());
        // Swapping under InstanceLock means later Instance calls find no SDK. The object itself is
        // destroyed outside that lock, once released and any copy held by a running call are gone.
        released.swap(InstanceSlot());
    }
    // The last holder closes the consumer, storing what is still queued.
}

std::shared_ptr<Sdk> Sdk::Instance() {
    std::lock_guard<std::mutex> guard(InstanceLock());
    return InstanceSlot();
}

bool Sdk::TrackEvent(const std::string& eventName, const PropertiesNode& properties) {
    auto sdk = Instance();
    if (!sdk) {
        return false;
    }
    return sdk->Build(RecordType::kTrack, eventName, properties, nullptr, "");
}

bool Sdk::TrackSignUp(const std::string& loginId) {
    auto sdk = Instance();
    if (!sdk) {
        return false;
    }
    // The sign-up record carries the login ID as its distinct ID and the current distinct ID as
    // the original ID. Identity switches to the login ID afterwards even if the record was
    // refused.
    const bool built = sdk->Build(RecordType::kTrackSignup, kSignUpEvent, PropertiesNode(),
                                  &loginId, DistinctId());
    {
        std::lock_guard<std::mutex> guard(sdk->identityLock_);
        sdk->distinctId_ = loginId;
        sdk->isLoginId_ = true;
    }
    return built;
}

bool Sdk::TrackInstall(const PropertiesNode& properties) {
    PropertiesNode merged;
    // The install source starts as an empty string and the caller's properties are merged over it,
    // so a given value replaces it.
    merged.SetString(kInstallSourceKey, "");
    merged.Merge(properties);
    return TrackEvent(kInstallEvent, merged);
}

bool Sdk::SetProfile(const PropertiesNode& properties) {
    return BuildProfile(RecordType::kProfileSet, properties);
}
bool Sdk::SetProfile(const std::string& key, const std::string& value) {
    return SetProfile(OneString(key, value));
}
bool Sdk::SetProfile(const std::string& key, int32_t value) {
    return SetProfile(OneInteger(key, value));
}
bool Sdk::SetProfile(const std::string& key, double value) {
    return SetProfile(OneNumber(key, value));
}

bool Sdk::SetProfileOnce(const PropertiesNode& properties) {
    return BuildProfile(RecordType::kProfileSetOnce, properties);
}
bool Sdk::SetProfileOnce(const std::string& key, const std::string& value) {
    return SetProfileOnce(OneString(key, value));
}
bool Sdk::SetProfileOnce(const std::string& key, int32_t value) {
    return SetProfileOnce(OneInteger(key, value));
}
bool Sdk::SetProfileOnce(const std::string& key, double value) {
    return SetProfileOnce(OneNumber(key, value));
}

bool Sdk::IncrementProfile(const PropertiesNode& properties) {
    return BuildProfile(RecordType::kProfileIncrement, properties);
}
bool Sdk::IncrementProfile(const std::string& key, int32_t value) {
    return IncrementProfile(OneInteger(key, value));
}
bool Sdk::IncrementProfile(const std::string& key, double value) {
    return IncrementProfile(OneNumber(key, value));
}

bool Sdk::AppendProfile(const PropertiesNode& properties) {
    return BuildProfile(RecordType::kProfileAppend, properties);
}
bool Sdk::AppendProfile(const std::string& key, const std::string& value) {
    PropertiesNode properties;
    // The single value is sent as a one-element list.
    properties.SetList(key, {value});
    return AppendProfile(properties);
}

bool Sdk::BuildRecord(RecordType type, const std::string& eventName,
                      const PropertiesNode& properties, const std::string& distinctId,
                      const std::string& originalId) {
    auto sdk = Instance();
    if (!sdk) {
        return false;
    }
    // Unlike the other entry points, this one takes the distinct ID from the caller rather than
    // from the instance.
    return sdk->Build(type, eventName, properties, &distinctId, originalId);
}

bool Sdk::Build(RecordType type, const std::string& eventName, const PropertiesNode& properties,
                const std::string* distinctId, const std::string& originalId) {
    // Copies of the super-properties pointer and of the identity are taken under the lock. This
    // file only ever replaces the super properties and never changes them in place, so the copy
    // stays consistent while the record is built without the lock.
    std::shared_ptr<const PropertiesNode> superProperties;
    std::string currentId;
    bool isLoginId = false;
    {
        std::lock_guard<std::mutex> guard(identityLock_);
        superProperties = superProperties_;
        isLoginId = isLoginId_;
        if (distinctId == nullptr) {
            currentId = distinctId_;
        }
    }
    RecordInput input;
    input.type = type;
    input.eventName = eventName;
    input.properties = &properties;
    input.distinctId = distinctId ? *distinctId : currentId;
    input.originalId = originalId;
    input.superProperties = superProperties.get();
    input.isLoginId = isLoginId;
    std::optional<std::string> text = MakeRecordText(input);
    if (!text) {
        return false;
    }
    // Only a record that passed every check is queued.
    consumer_->AddRecord(std::move(*text));
    return true;
}

void Sdk::ResetSuperPropertiesLocked() {
    auto fresh = std::make_shared<PropertiesNode>();
    fresh->SetString("$lib", kLibName);
    fresh->SetString("$lib_version", kLibVersion);
    superProperties_ = std::move(fresh);
}

void Sdk::ResetSuperProperties() {
    auto sdk = Instance();
    if (!sdk) {
        return;
    }
    std::lock_guard<std::mutex> guard(sdk->identityLock_);
    sdk->ResetSuperPropertiesLocked();
}

void Sdk::MergeSuperProperties(const PropertiesNode& properties) {
    auto sdk = Instance();
    if (!sdk) {
        return;
    }
    std::lock_guard<std::mutex> guard(sdk->identityLock_);
    // Copy-on-write: a new node, holding the given properties merged over a copy of the current
    // ones, replaces the pointer and leaves the snapshots held by Build untouched.
    auto merged = std::make_shared<PropertiesNode>(*sdk->superProperties_);
    merged->Merge(properties);
    sdk->superProperties_ = std::move(merged);
}

PropertiesNode Sdk::SuperProperties() {
    auto sdk = Instance();
    if (!sdk) {
        return PropertiesNode();
    }
    std::lock_guard<std::mutex> guard(sdk->identityLock_);
    // Returns a copy, so callers cannot change the shared node.
    return *sdk->superProperties_;
}

std::string Sdk::DistinctId() {
    auto sdk = Instance();
    if (!sdk) {
        return std::string();
    }
    std::lock_guard<std::mutex> guard(sdk->identityLock_);
    return sdk->distinctId_;
}

void Sdk::SetDistinctId(const std::string& distinctId) {
    auto sdk = Instance();
    if (!sdk) {
        return;
    }
    std::lock_guard<std::mutex> guard(sdk->identityLock_);
    // The new ID is stored without the check Init applies.
    sdk->distinctId_ = distinctId;
}

bool Sdk::IsLoginId() {
    auto sdk = Instance();
    if (!sdk) {
        return false;
    }
    std::lock_guard<std::mutex> guard(sdk->identityLock_);
    return sdk->isLoginId_;
}

void Sdk::SetLoginId(bool isLoginId) {
    auto sdk = Instance();
    if (!sdk) {
        return;
    }
    std::lock_guard<std::mutex> guard(sdk->identityLock_);
    sdk->isLoginId_ = isLoginId;
}

bool Sdk::FlushAll() {
    auto sdk = Instance();
    if (!sdk) {
        return false;
    }
    // Returns the consumer's result: true once the queue is empty, false at the first failed
    // batch.
    return sdk->consumer().FlushAll();
}

void Sdk::SaveQueue() {
    auto sdk = Instance();
    if (sdk) {
        // Writes the unsent records to the data file without sending them.
        sdk->consumer().SaveNow();
    }
}

}  // namespace usage_analytics
