// The event catalogue: checks, names and properties of each tracker event.
#include <charconv>
#include <cstdio>
#include <system_error>

#include "EventProperties.h"
#include "analytics/sdk/Sdk.h"
#include "analytics/tracker/DeviceProperties.h"
#include "analytics/tracker/IdentityStore.h"
#include "analytics/tracker/KtException.h"
#include "analytics/tracker/UsageTrackerImpl.h"
#include "analytics/tracker/Utf8Text.h"

namespace kelto::usage {

namespace {

using usage_analytics::PropertiesNode;
using usage_analytics::Sdk;

// True only for a present result equal to Success, Cancelled or Fail. A null pointer or any other
// value leaves the result property out of task and file events.
bool IsDecidedResult(const std::shared_ptr<KtResult>& result) {
    return result &&
           (*result == KtResultSuccess || *result == KtResultCancelled || *result == KtResultFail);
}

// As "%f" writes it in the C locale, whatever locale the process has.
std::string AmountText(float amount) {
    // to_chars with fixed format and 6 digits does not depend on the locale, so -1.5f becomes
    // "-1.500000". The 64-byte buffer also holds the largest float in fixed notation.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(amount),
                                      std::chars_format::fixed, 6);
    // If the text does not fit, the message shows the amount as zero.
    if (result.ec != std::errc()) {
        return "0.000000";
    }
    return std::string(text, result.ptr);
}

}  // namespace

// The install goes through TrackInstall instead of TrackEvent. ProfileActivity and a send follow
// it.
void UsageTrackerImpl::trackActivity(const KtContextProperties& context) {
    EventProperties p;
    p.Context(context, KtEventTypeActivity);
    p.RawTextIfSet("kt_app_store", appStore_);
    p.RawTextIfSet("kt_app_id", appName_);
    p.RawTextIfSet("$app_id", appName_);
    p.RawTextIfSet("$app_version", appVersion_);
    p.RawText("$ios_install_source", kInstallSource);
    p.RawTextIfSet("$user_agent", UserAgent());
    p.FirstTime();
    p.RawText("$os", kOsName);
    p.RawText("$os_version", OsVersionName());
    Sdk::TrackInstall(p.node());
    ProfileActivity();
    // Send(false, true) adds no pending record and passes flushNow set to Dispatch. Click, view,
    // cashier, share, file and order events instead count one pending record and pass flushNow
    // false. Task and notification events do neither.
    Send(false, true);
}

// Launch carries only the context properties, and ProfileLaunch writes the profile side.
void UsageTrackerImpl::trackLaunch(const KtContextProperties& context) {
    EventProperties p;
    p.Context(context, KtEventTypeLaunch);
    Sdk::TrackEvent("KtEventLaunch", p.node());
    ProfileLaunch();
    Send(false, true);
}

// An empty userId records an anonymous login and returns with no FirstTime and no identity change.
// A non-empty one always stores vipLevel and saves the identity, and it adopts the id only when no
// user is logged in yet.
void UsageTrackerImpl::trackLogin(const KtUserInfo& user, bool success, const std::string& reason,
                                  const KtContextProperties& context) {
    EventProperties p;
    if (!user.userId.empty()) {
        p.RawText("kt_user_id", user.userId);
        p.RawText("kt_login_id", user.userId);
    }
    p.RawText("kt_type", toString(user.userType));
    p.RawText("kt_result", success ? "Success" : "Fail");
    p.TextIfSet("kt_reason", reason);
    if (user.userId.empty()) {
        p.Context(context, KtEventTypeLogin);
        Sdk::TrackEvent("KtEventLogin", p.node());
        Send(false, true);
        return;
    }
    p.FirstTime();
    p.Context(context, KtEventTypeLogin);
    Sdk::TrackEvent("KtEventLogin", p.node());

    // vipLevel is taken from every identified login, even one that does not switch identity.
    TrackerState& state = *state_;
    state.vipLevel = user.vipLevel;
    // Only when not logged in, or when the stored id is empty, does this sign up. The id then
    // becomes both userId and distinctId, the Sdk switches to it as a login id, and kt_user_id
    // joins the super properties so later events carry it. While logged in with an id, the stored
    // ids are left as they are.
    if (!state.loggedIn || state.userId.empty()) {
        Sdk::TrackSignUp(user.userId);
        state.loggedIn = true;
        state.userId = user.userId;
        state.distinctId = user.userId;
        Sdk::SetDistinctId(user.userId);
        Sdk::SetLoginId(true);
        PropertiesNode userProperty;
        userProperty.SetString("kt_user_id", user.userId);
        Sdk::MergeSuperProperties(userProperty);
    }
    // Runs after the state change, so the persisted identity matches what the Sdk now uses.
    SaveIdentity(state);
    ProfileLogin(user);
    Send(false, true);
}

// Only name is required. The other text and integer fields go through the IfSet helpers.
void UsageTrackerImpl::trackClick(const KtEventClick& click, const KtContextProperties& context) {
    if (click.name.empty()) {
        RaiseKtException("ktEventClick.name is empty", "trackClick");
    }
    EventProperties p;
    p.Text("kt_name", click.name);
    p.RawText("kt_click_type", toString(click.clickType));
    p.TextIfSet("kt_aname", click.aname);
    p.TextIfSet("kt_title", click.title);
    p.TextIfSet("kt_position", click.position);
    p.TextIfSet("kt_module", click.module);
    p.TextIfSet("kt_tab_name", click.tabName);
    p.TextIfSet("kt_banner_name", click.bannerName);
    p.IntegerIfSet("kt_tab_index", click.tabIndex);
    p.IntegerIfSet("kt_banner_index", click.bannerIndex);
    p.FirstTime();
    p.Context(context, KtEventTypeClick);
    Sdk::TrackEvent("KtEventClick", p.node());
    Send(true, false);
}

// Same shape as trackClick with fewer fields, and name is the only required one.
void UsageTrackerImpl::trackView(const KtEventView& view, const KtContextProperties& context) {
    if (view.name.empty()) {
        RaiseKtException("ktEventView.name is empty", "trackView");
    }
    EventProperties p;
    p.Text("kt_name", view.name);
    p.TextIfSet("kt_aname", view.aname);
    p.TextIfSet("kt_title", view.title);
    p.TextIfSet("kt_position", view.position);
    p.FirstTime();
    p.Context(context, KtEventTypeView);
    Sdk::TrackEvent("KtEventView", p.node());
    Send(true, false);
}

// Only cashierName is checked. Title and subitem go through TextIfSet.
void UsageTrackerImpl::trackCashier(const KtEventCashier& cashier,
                                    const KtContextProperties& context) {
    if (cashier.cashierName.empty()) {
        RaiseKtException("ktEventCashier.kt_cashier_name is empty", "trackCashier");
    }
    EventProperties p;
    p.Text("kt_cashier_name", cashier.cashierName);
    p.TextIfSet("kt_cashier_title", cashier.cashierTitle);
    p.TextIfSet("kt_subitem", cashier.subitem);
    p.FirstTime();
    p.Context(context, KtEventTypeCashier);
    Sdk::TrackEvent("KtEventCashier", p.node());
    Send(true, false);
}

// Nothing is required here. The result is written for any present value, including ones
// IsDecidedResult would reject in task and file events.
void UsageTrackerImpl::trackShare(const KtEventShare& share, const KtContextProperties& context) {
    EventProperties p;
    p.TextIfSet("kt_aname", share.aname);
    p.TextIfSet("kt_channel", share.channel);
    p.TextIfSet("kt_position", share.position);
    p.TextIfSet("kt_shared_name", share.sharedName);
    if (share.result) {
        p.RawText("kt_result", toString(*share.result));
    }
    p.FirstTime();
    p.Context(context, KtEventTypeShare);
    Sdk::TrackEvent("KtEventShare", p.node());
    Send(true, false);
}

// Only name is required, and the result appears only when IsDecidedResult accepts it. The event is
// dispatched with no pending count and no immediate flush.
void UsageTrackerImpl::trackTask(const KtEventTask& task, const KtContextProperties& context) {
    if (task.name.empty()) {
        RaiseKtException("ktEventTask.name is empty", "trackTask");
    }
    EventProperties p;
    p.Text("kt_task_name", task.name);
    p.NumberIfSet("kt_task_elapsed", task.elapsed);
    if (IsDecidedResult(task.result)) {
        p.RawText("kt_task_result", toString(*task.result));
    }
    p.TextIfSet("kt_aname", task.aname);
    p.TextIfSet("kt_reason", task.reason);
    p.FirstTime();
    p.Context(context, KtEventTypeTask);
    Sdk::TrackEvent("KtEventTask", p.node());
    Send(false, false);
}

// Only aname is required. Every media attribute after it goes through an IfSet helper.
void UsageTrackerImpl::trackFile(const KtEventFile& file, const KtContextProperties& context) {
    if (file.aname.empty()) {
        RaiseKtException("ktEventFile.aname is empty", "trackFile");
    }
    EventProperties p;
    p.Text("kt_aname", file.aname);
    if (file.io) {
        p.RawText("kt_io", toString(*file.io));
    }
    if (IsDecidedResult(file.result)) {
        p.RawText("kt_result", toString(*file.result));
    }
    p.TextIfSet("kt_name", file.name);
    p.TextIfSet("kt_ext", file.ext);
    // A present size of 0 or less is left out. For example, size 0 writes no kt_size, while 2048
    // writes 2048.0.
    if (file.size && *file.size > 0) {
        p.Number("kt_size", static_cast<double>(*file.size));
    }
    p.IntegerIfSet("kt_duration", file.duration);
    p.NumberIfSet("kt_fps", file.fps);
    p.NumberIfSet("kt_bps", file.bps);
    p.IntegerIfSet("kt_width", file.width);
    p.IntegerIfSet("kt_height", file.height);
    p.IntegerIfSet("kt_depth", file.depth);
    p.FirstTime();
    p.Context(context, KtEventTypeFile);
    Sdk::TrackEvent("KtEventFile", p.node());
    Send(true, false);
}

// Needs a suitId, a currency and strictly positive original and paid amounts, so paidAmount 0
// raises. The cur amounts are optional and written only when above zero.
void UsageTrackerImpl::trackOrder(const KtEventOrder& order, const KtContextProperties& context) {
    constexpr const char* kFunction = "trackOrder";
    if (order.suitId.empty())
        RaiseKtException("ktEventOrder.ktSuitId is empty", kFunction);
    if (!order.currency)
        RaiseKtException("ktEventOrder.ktCurrency is nullptr", kFunction);
    if (order.originalAmount <= 0) {
        RaiseKtException("ktEventOrder.originalAmount is less than zero", kFunction);
    }
    if (order.paidAmount <= 0) {
        RaiseKtException("ktEventOrder.paidAmount is less than zero", kFunction);
    }
    EventProperties p;
    p.Text("kt_suit_id", order.suitId);
    p.RawText("kt_currency", toString(*order.currency));
    p.Number("kt_paid_amount", static_cast<double>(order.paidAmount));
    p.Number("kt_original_amount", static_cast<double>(order.originalAmount));
    p.FirstTime();
    p.TextIfSet("kt_order_id", order.orderId);
    p.TextIfSet("kt_subitem", order.subitem);
    p.TextIfSet("kt_sku", order.sku);
    p.TextIfSet("kt_voucher_id", order.voucherId);
    p.TextIfSet("kt_cashier_name", order.cashierName);
    p.TextIfSet("kt_cashier_title", order.cashierTitle);
    p.IntegerIfSet("kt_campaign_code", order.campaignCode);
    if (order.curOriginalAmount > 0) {
        p.Number("kt_cur_original_amount", static_cast<double>(order.curOriginalAmount));
    }
    if (order.curPaidAmount > 0) {
        p.Number("kt_cur_paid_amount", static_cast<double>(order.curPaidAmount));
    }
    p.Context(context, KtEventTypeOrder);
    Sdk::TrackEvent("KtEventOrder", p.node());
    Send(true, false);
}

// Unlike orders, zero amounts pass and only negative ones raise, spelt by AmountText: -2.5 gives
// "paidAmount = -2.500000 is invalid". The result must be Success or Fail, so Cancelled raises
// too. Currency and paidPlatform must both be present.
void UsageTrackerImpl::trackPayment(const KtEventPayment& payment,
                                    const KtContextProperties& context) {
    constexpr const char* kFunction = "trackPayment";
    if (payment.orderId.empty())
        RaiseKtException("ktEventPayment.ktOrderId is empty", kFunction);
    if (payment.paidAmount < 0) {
        RaiseKtException("paidAmount = " + AmountText(payment.paidAmount) + " is invalid",
                         kFunction);
    }
    if (payment.originalAmount < 0) {
        RaiseKtException("originalAmount = " + AmountText(payment.originalAmount) + " is invalid",
                         kFunction);
    }
    if (!payment.result ||
        (*payment.result != KtResultSuccess && *payment.result != KtResultFail)) {
        RaiseKtException("ktEventPayment.result is invalid", kFunction);
    }
    // A payment is not a payment without its currency and the platform that took it.
    if (!payment.currency)
        RaiseKtException("ktEventPayment.ktCurrency is nullptr", kFunction);
    if (!payment.paidPlatform) {
        RaiseKtException("ktEventPayment.ktPaidPlatform is nullptr", kFunction);
    }
    EventProperties p;
    p.Text("kt_order_id", payment.orderId);
    p.RawText("kt_paid_platform", toString(*payment.paidPlatform));
    p.RawText("kt_currency", toString(*payment.currency));
    p.Number("kt_paid_amount", static_cast<double>(payment.paidAmount));
    p.Number("kt_original_amount", static_cast<double>(payment.originalAmount));
    p.RawText("kt_result", toString(*payment.result));
    p.FirstTime();
    p.TextIfSet("kt_suit_id", payment.suitId);
    p.TextIfSet("kt_subitem", payment.subitem);
    p.TextIfSet("kt_sku", payment.sku);
    p.TextIfSet("kt_voucher_id", payment.voucherId);
    p.TextIfSet("kt_used_voucher_id", payment.usedVoucherId);
    p.TextIfSet("kt_cashier_name", payment.cashierName);
    p.TextIfSet("kt_cashier_title", payment.cashierTitle);
    if (payment.iapType) {
        p.RawText("kt_iap_type", toString(*payment.iapType));
    }
    p.IntegerIfSet("kt_campaign_code", payment.campaignCode);
    if (payment.curOriginalAmount > 0) {
        p.Number("kt_cur_original_amount", static_cast<double>(payment.curOriginalAmount));
    }
    if (payment.curPaidAmount > 0) {
        p.Number("kt_cur_paid_amount", static_cast<double>(payment.curPaidAmount));
    }
    p.Context(context, KtEventTypePayment);
    Sdk::TrackEvent("KtEventPayment", p.node());
    // ProfilePayment runs for failed payments too. Only a success sets vipLevel to 1 and persists
    // it.
    ProfilePayment(payment.paidAmount);
    if (*payment.result == KtResultSuccess) {
        state_->vipLevel = 1;
        SaveIdentity(*state_);
    }
    Send(false, true);
}

// The reason is optional, and the event is sent with flushNow set.
void UsageTrackerImpl::trackUninstall(const std::string& reason,
                                      const KtContextProperties& context) {
    EventProperties p;
    p.TextIfSet("kt_uninstall_reason", reason);
    p.Context(context, KtEventTypeUninstall);
    Sdk::TrackEvent("KtEventUninstall", p.node());
    Send(false, true);
}

// Takes no context properties, so there is no Context call and no FirstTime.
void UsageTrackerImpl::trackCrash(const std::string& reason) {
    EventProperties p;
    p.TextIfSet("app_crashed_reason", reason);
    Sdk::TrackEvent("AppCrashed", p.node());
    // A crashing process may end before the upload does: keep the report first.
    Sdk::SaveQueue();
    Send(false, true);
}

void UsageTrackerImpl::trackUpdate(const KtEventUpdate& update,
                                   const KtContextProperties& context) {
    constexpr const char* kFunction = "trackUpdate";
    // result stays empty when absent. An update check writes it anyway, so its kt_update_result
    // may be an empty string.
    const std::string operation = toString(update.operation);
    const std::string result = update.result ? toString(*update.result) : std::string();
    EventProperties p;
    p.RawText("kt_update_op", operation);
    switch (update.operation) {
        case KtUpdateOpUpdateCheck:
            p.RawText("kt_update_result", result);
            break;
        // Download and upgrade ends need both result and elapsed, each checked before TrackEvent.
        // Only an upgrade end adds FirstTime.
        case KtUpdateOpDownloadEnd:
        case KtUpdateOpUpgrateEnd:
            if (!update.result)
                RaiseKtException("Unknown updateResultInfo info", kFunction);
            p.RawText("kt_update_result", result);
            if (update.operation == KtUpdateOpUpgrateEnd) {
                p.FirstTime();
            }
            if (!update.elapsed)
                RaiseKtException("invalid elapsed info", kFunction);
            p.Number("kt_elapsed", static_cast<double>(*update.elapsed));
            break;
        // Any other operation carries only kt_update_op and the context.
        default:
            break;
    }
    p.Context(context, KtEventTypeUpdate);
    Sdk::TrackEvent("KtEventUpdate", p.node());
    Send(false, true);
}

// The null check comes before any field is read. planId, planType and msgTitle are required. Only
// the title and content go through Text; the ids and links use the raw variants.
void UsageTrackerImpl::trackAppOpenNotification(const KtEventAppOpenNotification* notification,
                                                const KtContextProperties& context) {
    constexpr const char* kFunction = "trackAppOpenNotification";
    if (notification == nullptr)
        RaiseKtException("&appOpenNotification is nullptr", kFunction);
    if (notification->planId.empty())
        RaiseKtException("planID is emptry", kFunction);
    if (notification->planType.empty())
        RaiseKtException("planType is emptry", kFunction);
    if (notification->msgTitle.empty())
        RaiseKtException("msgTitle is emptry", kFunction);
    EventProperties p;
    p.Text("$sf_msg_title", notification->msgTitle);
    p.RawText("$sf_plan_id", notification->planId);
    p.RawText("$sf_plan_type", notification->planType);
    p.FirstTime();
    p.TextIfSet("$sf_msg_content", notification->msgContent);
    p.RawTextIfSet("$sf_link_url", notification->linkUrl);
    p.RawTextIfSet("$sf_audience_id", notification->audienceId);
    p.RawTextIfSet("$sf_plan_strategy_id", notification->planStrategyId);
    p.RawTextIfSet("$sf_strategy_unit_id", notification->strategyUnitId);
    p.Context(context, KtEventTypeAppOpenNotification);
    Sdk::TrackEvent("AppOpenNotification", p.node());
    // Sent with no pending count and no immediate flush, like trackTask.
    Send(false, false);
}

}  // namespace kelto::usage
