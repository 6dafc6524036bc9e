/*
 * Forwards each tracking call to an owned UsageTracker through Guarded, which does nothing when no
 * tracker was given and catches every exception the tracker throws, so none reaches the caller. On
 * a caught exception it prints "Failed to" and the operation's name to stdout, but only when the
 * wrapped tracker's logger is non-null. setLocale and getPrimaryDistinctId forward without that
 * catch, and the wrapper's own logger getter returns null.
 */
#include "analytics/tracker/UsageTrackerWrapper.h"

#include <cstdio>
#include <utility>

namespace kelto::usage {

// A null impl is accepted: every call then does nothing, and the distinct id is empty.
UsageTrackerWrapper::UsageTrackerWrapper(std::unique_ptr<UsageTracker> impl)
    : impl_(std::move(impl)) {}

UsageTrackerWrapper::~UsageTrackerWrapper() = default;

// Call receives the wrapped tracker by reference; operation names the step in the failure line.
template <typename Call>
void UsageTrackerWrapper::Guarded(const char* operation, Call&& call) {
    if (!impl_) {
        return;
    }
    try {
        call(*impl_);
    } catch (...) {
        // The check asks the wrapped tracker, not this wrapper, whose own getTrackLogger returns
        // null; flushing writes the line out at once instead of leaving it in the stdout buffer.
        if (impl_->getTrackLogger() != nullptr) {
            std::printf("Failed to %s\n", operation);
            std::fflush(stdout);
        }
    }
}

void UsageTrackerWrapper::trackActivity(const KtContextProperties& context) {
    // The lambda captures the arguments by reference and runs before Guarded returns, so the
    // references stay valid; every track method below follows this pattern.
    Guarded("trackActivity", [&](UsageTracker& t) { t.trackActivity(context); });
}
void UsageTrackerWrapper::trackLaunch(const KtContextProperties& context) {
    Guarded("trackLaunch", [&](UsageTracker& t) { t.trackLaunch(context); });
}
void UsageTrackerWrapper::trackLogin(const KtUserInfo& user, bool success,
                                     const std::string& reason,
                                     const KtContextProperties& context) {
    Guarded("trackLogin", [&](UsageTracker& t) { t.trackLogin(user, success, reason, context); });
}
void UsageTrackerWrapper::trackClick(const KtEventClick& click,
                                     const KtContextProperties& context) {
    Guarded("trackClick", [&](UsageTracker& t) { t.trackClick(click, context); });
}
void UsageTrackerWrapper::trackView(const KtEventView& view, const KtContextProperties& context) {
    Guarded("trackView", [&](UsageTracker& t) { t.trackView(view, context); });
}
void UsageTrackerWrapper::trackCashier(const KtEventCashier& cashier,
                                       const KtContextProperties& context) {
    Guarded("trackCashier", [&](UsageTracker& t) { t.trackCashier(cashier, context); });
}
void UsageTrackerWrapper::trackShare(const KtEventShare& share,
                                     const KtContextProperties& context) {
    Guarded("trackShare", [&](UsageTracker& t) { t.trackShare(share, context); });
}
void UsageTrackerWrapper::trackTask(const KtEventTask& task, const KtContextProperties& context) {
    Guarded("trackTask", [&](UsageTracker& t) { t.trackTask(task, context); });
}
void UsageTrackerWrapper::trackFile(const KtEventFile& file, const KtContextProperties& context) {
    Guarded("trackFile", [&](UsageTracker& t) { t.trackFile(file, context); });
}
void UsageTrackerWrapper::trackOrder(const KtEventOrder& order,
                                     const KtContextProperties& context) {
    Guarded("trackOrder", [&](UsageTracker& t) { t.trackOrder(order, context); });
}
void UsageTrackerWrapper::trackPayment(const KtEventPayment& payment,
                                       const KtContextProperties& context) {
    Guarded("trackPayment", [&](UsageTracker& t) { t.trackPayment(payment, context); });
}
void UsageTrackerWrapper::trackUninstall(const std::string& reason,
                                         const KtContextProperties& context) {
    Guarded("trackUninstall", [&](UsageTracker& t) { t.trackUninstall(reason, context); });
}
void UsageTrackerWrapper::trackCrash(const std::string& reason) {
    Guarded("trackCrash", [&](UsageTracker& t) { t.trackCrash(reason); });
}
void UsageTrackerWrapper::trackUpdate(const KtEventUpdate& update,
                                      const KtContextProperties& context) {
    Guarded("trackUpdate", [&](UsageTracker& t) { t.trackUpdate(update, context); });
}
// The notification pointer is passed on as it is, so a null one reaches the tracker as null.
void UsageTrackerWrapper::trackAppOpenNotification(const KtEventAppOpenNotification* notification,
                                                   const KtContextProperties& context) {
    Guarded("trackAppOpenNotification",
            [&](UsageTracker& t) { t.trackAppOpenNotification(notification, context); });
}

void UsageTrackerWrapper::setLocale(const std::string& locale) {
    // Unlike the track calls, an exception from the tracker here is not caught.
    if (impl_) {
        impl_->setLocale(locale);
    }
}

std::string UsageTrackerWrapper::getPrimaryDistinctId() {
    return impl_ ? impl_->getPrimaryDistinctId() : std::string();
}

// Returns null whatever impl_ holds, so the wrapped tracker's logger is not reachable through the
// wrapper.
TrackLogger* UsageTrackerWrapper::getTrackLogger() {
    return nullptr;
}

}  // namespace kelto::usage
