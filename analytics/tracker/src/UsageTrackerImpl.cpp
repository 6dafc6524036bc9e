/*
 * Holds the tracker's configuration and TrackerState and runs its lifecycle around the analytics
 * Sdk. init checks the required app fields, loads the stored identity, opens the log and
 * initialises the Sdk under the user or distinct id. It then merges the preset super properties
 * and, outside light mode, starts a background sender. Send and AddPending feed the pending
 * counter that Dispatch and that sender share. The destructor persists identity, stops the sender,
 * flushes what remains and destroys the Sdk.
 */
#include "analytics/tracker/UsageTrackerImpl.h"

#include "analytics/sdk/CollectorUrl.h"
#include "analytics/sdk/Sdk.h"
#include "analytics/tracker/DeviceProperties.h"
#include "analytics/tracker/IdentityStore.h"
#include "analytics/tracker/KtException.h"
#include "analytics/tracker/KtLocationTime.h"
#include "analytics/tracker/Utf8Text.h"
#include "platform/Threads.h"

namespace kelto::usage {

namespace {

using usage_analytics::PropertiesNode;
using usage_analytics::Sdk;

// The sender gets at most 63 polls of 100 ms, about 6.3 seconds, to stop during shutdown.
constexpr int kSenderStopPolls = 63;
constexpr uint32_t kSenderStopPollMs = 100;
// Bounded retries for the last flush in the destructor.
constexpr int kFinalFlushAttempts = 3;
constexpr const char* kLogFileSuffix = "KTSLog.txt";

// False when Sdk::Instance() returns no instance.
bool RecordsQueued() {
    const std::shared_ptr<Sdk> sdk = Sdk::Instance();
    return sdk && sdk->consumer().QueueSize() > 0;
}

}  // namespace

// Text parameters pass through NormalizeUtf8, while logFilePath and edition are kept as given.
UsageTrackerImpl::UsageTrackerImpl(const TrackerInitParams& params)
    : collectorUrl_(NormalizeUtf8(params.collectorUrl)),
      appName_(NormalizeUtf8(params.appName)),
      appVersion_(NormalizeUtf8(params.appVersion)),
      appStore_(NormalizeUtf8(params.appStore)),
      downloadAppId_(NormalizeUtf8(params.downloadAppId)),
      downloadAppVersion_(NormalizeUtf8(params.downloadAppVersion)),
      edition_(params.edition),
      state_(std::make_unique<TrackerState>()) {
    state_->logFilePath = params.logFilePath;
}

void UsageTrackerImpl::init() {
    constexpr const char* kFunction = "init";
    if (appName_.empty())
        RaiseKtException("appName is empty", kFunction);
    if (appVersion_.empty())
        RaiseKtException("appVersion is empty", kFunction);
    if (appStore_.empty())
        RaiseKtException("appStore is empty", kFunction);

    TrackerState& state = *state_;
    if (!state.lightMode) {
        KtLocationTime::start();
    }
    *state.pending = 0;
    DetermineIdentityPaths(state, appName_);
    // The default URL is chosen before LoadIdentity, which receives it.
    if (collectorUrl_.empty()) {
        collectorUrl_ = usage_analytics::DefaultCollectorUrl();
    }
    LoadIdentity(state, collectorUrl_);
    // Without a stored user id the tracker counts as logged out, so Sdk::Init below gets
    // distinctId instead.
    if (state.userId.empty()) {
        state.loggedIn = false;
    }
    if (state.logFilePath.empty()) {
        // For example, appName "Demo" gives storageDirectory followed by "Demo_KTSLog.txt", with
        // no separator added.
        state.logFilePath = state.storageDirectory + appName_ + "_" + kLogFileSuffix;
    }
    logger_ = std::make_unique<NativeTrackLogger>();
    logger_->open(state.logFilePath);

    if (!Sdk::Init(state.storageDirectory, collectorUrl_,
                   state.loggedIn ? state.userId : state.distinctId, state.loggedIn)) {
        RaiseKtException("usage_analytics::Sdk::Init is failed", kFunction);
    }
    // The preset reads state_->userId and locale, so it is merged only after LoadIdentity has run.
    Sdk::MergeSuperProperties(PresetSuperProperties());
    WriteApplicationEntries(state, appStore_, appName_, appVersion_);

    if (!state.lightMode) {
        // The callback does nothing until a location is known.
        usage_analytics::StartBackgroundSender(state.pending, state.sender, [this] {
            if (!KtLocationTime::hasLocation(nullptr)) {
                return;
            }
            try {
                SendDeferredUserProfile();
            } catch (const std::exception&) {
                // A refused profile property ends this profile, not the sender.
            }
        });
    }
}

// Built fresh on each call. The download app fields and kt_user_id appear only when non-empty.
PropertiesNode UsageTrackerImpl::PresetSuperProperties() const {
    PropertiesNode preset;
    preset.SetString("kt_app_id", appName_);
    preset.SetString("$app_version", appVersion_);
    preset.SetString("$app_id", appName_);
    preset.SetString("kt_app_store", appStore_);
    preset.SetString("kt_edition", toString(edition_));
    if (!downloadAppId_.empty()) {
        preset.SetString("kt_dlapp_id", downloadAppId_);
    }
    if (!downloadAppVersion_.empty()) {
        preset.SetString("kt_dlapp_version", downloadAppVersion_);
    }
    preset.SetString("kt_app_platform", kOsName);
    preset.SetString("kt_track_type", "Client");
    preset.SetString("kt_sdk_version", kTrackerSdkVersion);
    preset.SetString("kt_sdk", "WindowsCPP");
    preset.SetString("$os", kOsName);
    preset.SetString("$os_version", OsVersionName());
    const LocaleTexts locale = LocaleRule(state_->locale);
    preset.SetString("kt_l10n_locale", locale.locale);
    preset.SetString("kt_l10n_language", locale.language);
    preset.SetString("kt_l10n_country", locale.country);
    const ScreenSize screen = PrimaryScreenSize();
    preset.SetNumber("$screen_height", static_cast<int32_t>(screen.height));
    preset.SetNumber("$screen_width", static_cast<int32_t>(screen.width));
    if (!state_->userId.empty()) {
        preset.SetString("kt_user_id", state_->userId);
    }
    return preset;
}

// Persists identity first, with the location only when one is known. Outside light mode it then
// sends the deferred profile, before stopping the sender, flushing, stopping location and
// destroying the Sdk.
UsageTrackerImpl::~UsageTrackerImpl() {
    TrackerState& state = *state_;
    LocationInfo location;
    const bool located = !state.lightMode && KtLocationTime::hasLocation(&location);
    SaveIdentity(state, located ? &location : nullptr);

    if (!state.lightMode) {
        // Without a live location, ReadCachedLocation runs before the deferred profile is sent.
        if (!located) {
            ReadCachedLocation(state);
        }
        try {
            SendDeferredUserProfile();
        } catch (const std::exception&) {
            // A refused profile property ends the profile; shutdown goes on.
        }
    }

    state.sender->stop = true;
    for (int poll = 0; poll < kSenderStopPolls && state.sender->running; ++poll) {
        platform::Sleep(kSenderStopPollMs);
    }

    // A deferred event's job counts it on a thread of its own, possibly not
    // yet: what is queued goes out now too, or the last reports of a run
    // would wait in the data file for a run that may never come.
    if (*state.pending > 0 || RecordsQueued()) {
        // Makes up to three FlushAll attempts. pending is cleared only on a success and keeps its
        // count if all three fail.
        for (int attempt = 0; attempt < kFinalFlushAttempts; ++attempt) {
            if (Sdk::FlushAll()) {
                *state.pending = 0;
                break;
            }
        }
    }
    if (!state.lightMode) {
        KtLocationTime::stop();
    }
    Sdk::Destroy();
    state_.reset();
    logger_.reset();
}

// countFirst adds one pending record before Dispatch, so Dispatch already sees it.
void UsageTrackerImpl::Send(bool countFirst, bool flushNow) {
    if (countFirst) {
        AddPending(1);
    }
    usage_analytics::Dispatch(state_->pending, flushNow);
}

void UsageTrackerImpl::AddPending(int32_t records) {
    state_->pending->fetch_add(records);
}

// The locale is stored in state_ even when no Sdk instance exists, and PresetSuperProperties reads
// it from there.
void UsageTrackerImpl::setLocale(const std::string& locale) {
    state_->locale = NormalizeUtf8(locale);
    const LocaleTexts texts = LocaleRule(state_->locale);
    if (!Sdk::Instance()) {
        return;
    }
    PropertiesNode properties;
    properties.SetString("kt_l10n_locale", texts.locale);
    properties.SetString("kt_l10n_language", texts.language);
    properties.SetString("kt_l10n_country", texts.country);
    Sdk::MergeSuperProperties(properties);
}

std::string UsageTrackerImpl::getPrimaryDistinctId() {
    return state_->primaryDistinctId;
}

// Non-owning pointer to the logger that init creates; the tracker's destruction releases it.
TrackLogger* UsageTrackerImpl::getTrackLogger() {
    return logger_.get();
}

}  // namespace kelto::usage
