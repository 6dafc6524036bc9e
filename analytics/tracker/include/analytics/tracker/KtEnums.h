/*
 * Declares every enumeration as int32_t with explicit values counted up from 0, and a toString
 * overload for each one. Callers pass these as plain integers, so the numbers themselves carry the
 * meaning. Renumbering or reordering members would change which constant an existing caller's
 * integer selects. KtEventType is also used as an index: KtContextProperties keeps one entry list
 * per event type in an array sized by kKtEventTypeCount.
 */
#pragma once
// The enumerations that appear in event properties, and their wire texts.
// Values arrive from callers as plain integers, so each text function checks
// the range and raises KtException for a value outside its table.

#include <cstdint>
#include <string>

namespace kelto::usage {

enum KtEdition : int32_t { KtEditionChina = 0, KtEditionOverseas = 1 };

// Index of an event type in a context object.
enum KtEventType : int32_t {
    KtEventTypeActivity = 0,
    KtEventTypeLaunch = 1,
    KtEventTypeLogin = 2,
    KtEventTypeClick = 3,
    KtEventTypeView = 4,
    KtEventTypeCashier = 5,
    KtEventTypeShare = 6,
    KtEventTypeTask = 7,
    KtEventTypeFile = 8,
    KtEventTypeOrder = 9,
    KtEventTypePayment = 10,
    KtEventTypeUninstall = 11,
    KtEventTypeUpdate = 12,
    KtEventTypeCrashed = 13,
    KtEventTypeAppOpenNotification = 14,
};
// Must equal the last event type plus one (14 + 1), so valid indices are 0..14. A new event type
// needs this count raised, or its index falls outside KtContextProperties' per-type array.
inline constexpr int32_t kKtEventTypeCount = 15;

enum KtUserType : int32_t {
    KtUserTypeUnknown = 0,
    KtUserTypeMobilePhone = 1,
    KtUserTypeEmail = 2,
    KtUserTypeWeixin = 3,
    KtUserTypeQq = 4,
    KtUserTypeDeviceId = 5,
    KtUserTypeBaidu = 6,
    KtUserTypeHuawei = 7,
    KtUserTypeApple = 8,
    KtUserTypeKeltoUserId = 9,
    KtUserTypeGoogle = 10,
    KtUserTypeFacebook = 11,
};

enum KtResult : int32_t {
    KtResultSuccess = 0,
    KtResultCancelled = 1,
    KtResultFail = 2,
    KtResultUnknown = 3
};

enum ClickType : int32_t {
    ClickTypeButton = 0,
    ClickTypeBanner = 1,
    ClickTypeTutorial = 2,
    ClickTypeFile = 3,
    ClickTypeOthers = 4
};

enum KtIoType : int32_t { KtIoTypeInput = 0, KtIoTypeOutput = 1 };

enum KtCurrency : int32_t {
    KtCurrencyCNY = 0,
    KtCurrencyUSD = 1,
    KtCurrencyEUR = 2,
    KtCurrencyHKD = 3,
    KtCurrencyTWD = 4,
    KtCurrencyMOP = 5,
    KtCurrencySGD = 6,
    KtCurrencyJPY = 7,
    KtCurrencyKRW = 8,
    KtCurrencyINR = 9,
    KtCurrencyGBP = 10,
};

enum KtPaidPlatform : int32_t {
    KtPaidPlatformAlipay = 0,
    KtPaidPlatformWeChatPay = 1,
    KtPaidPlatformPayPal = 2,
    KtPaidPlatformTenpay = 3,
    KtPaidPlatformCIECC = 4,
    KtPaidPlatformGooglePay = 5,
    KtPaidPlatformHuaweiPay = 6,
    KtPaidPlatformAppleIAP = 7,
    KtPaidPlatformPaddle = 8,
    KtPaidPlatformChinaUnionPay = 9,
};

enum KtIapType : int32_t {
    KtIapTypeConsumable = 0,
    KtIapTypeNonConsumable = 1,
    KtIapTypeAutoRenewable = 2,
    KtIapTypeNonRenewable = 3,
};

enum KtUpdateOp : int32_t {
    KtUpdateOpUpdateCheck = 0,
    KtUpdateOpDownloadStart = 1,
    KtUpdateOpDownloadEnd = 2,
    KtUpdateOpUpgrateStart = 3,
    KtUpdateOpUpgrateEnd = 4,
};

enum KtUpdateResult : int32_t {
    KtUpdateResultSuccess = 0,
    KtUpdateResultCancelled = 1,
    KtUpdateResultTimeout = 2,
    KtUpdateResultFail = 3,
    KtUpdateResultLatest = 4,
    KtUpdateResultUpdateable = 5,
};

// Wire texts; each raises KtException for a value outside its table.
std::string toString(KtEdition value);
// The member KtEventTypeCrashed (13) is tracked through trackCrash, which takes no context object.
std::string toString(KtEventType value);
std::string toString(KtUserType value);
std::string toString(KtResult value);
std::string toString(ClickType value);
std::string toString(KtIoType value);
std::string toString(KtCurrency value);
std::string toString(KtPaidPlatform value);
std::string toString(KtIapType value);
std::string toString(KtUpdateOp value);
std::string toString(KtUpdateResult value);

}  // namespace kelto::usage
