/*
 * Holds the plain records passed to UsageTracker's track operations, one struct per event kind
 * that carries data, plus KtUserInfo for trackLogin. Required values are plain members with
 * defaults. This includes the amounts (0), the click type (ClickTypeOthers) and the update
 * operation (KtUpdateOpUpdateCheck). Optional numbers and enum values are shared pointers, so that
 * leaving one out can be told apart from a zero. The structs have no methods; the tracker checks
 * their contents.
 */
#pragma once
// The typed event records callers fill for one tracker call. Texts are byte
// strings (UTF-8, or the ANSI code page where the tracker normalises them);
// optional values are shared pointers, null meaning absent.

#include <cstdint>
#include <memory>
#include <string>

#include "analytics/tracker/KtEnums.h"

namespace kelto::usage {

struct KtUserInfo {
    std::string userId;
    std::string userName;
    // Starts as KtUserTypeUnknown (0) unless the caller picks a user type.
    KtUserType userType = KtUserTypeUnknown;
    std::string nickname;
    std::string portrait;
    std::string mobilePhone;
    std::string email;
    std::string weixinId;
    std::string qqId;
    std::string did;
    int64_t created = 0;    // seconds since 1970
    int64_t lastLogin = 0;  // seconds since 1970
    std::string lastIp;
    int32_t vipLevel = 0;
    int64_t vipEndDate = 0;  // seconds since 1970
};

struct KtEventClick {
    std::string aname;
    std::string name;
    // Defaults to ClickTypeOthers, so a click with no type set still has a valid enum value.
    ClickType clickType = ClickTypeOthers;
    std::string title;
    std::string module;
    std::string position;
    // Optional indices are shared pointers, so index 0 stays distinct from an absent index.
    std::shared_ptr<int32_t> tabIndex;
    std::string tabName;
    std::shared_ptr<int32_t> bannerIndex;
    std::string bannerName;
};

struct KtEventView {
    std::string aname;
    std::string name;
    std::string title;
    std::string position;
};

struct KtEventCashier {
    std::string cashierName;
    std::string cashierTitle;
    std::string subitem;
};

struct KtEventShare {
    std::string aname;
    std::string channel;
    std::string position;
    std::string sharedName;
    std::shared_ptr<KtResult> result;
};

struct KtEventTask {
    std::string aname;
    std::string name;
    std::string reason;
    std::shared_ptr<float> elapsed;  // seconds
    std::shared_ptr<KtResult> result;
};

struct KtEventFile {
    std::string aname;
    std::string name;
    std::shared_ptr<KtIoType> io;
    std::string ext;
    std::shared_ptr<float> size;
    std::shared_ptr<int32_t> duration;
    std::shared_ptr<float> fps;
    std::shared_ptr<float> bps;
    std::shared_ptr<int32_t> width;
    std::shared_ptr<int32_t> height;
    std::shared_ptr<int32_t> depth;
    std::shared_ptr<KtResult> result;
};

struct KtEventOrder {
    std::string orderId;
    std::string subitem;
    std::string sku;
    std::string suitId;
    std::shared_ptr<KtCurrency> currency;
    // Plain floats defaulting to 0, so an amount the caller never set cannot be told apart from a
    // real zero.
    float originalAmount = 0;
    std::string voucherId;
    float paidAmount = 0;
    std::string cashierName;
    std::string cashierTitle;
    std::shared_ptr<int32_t> campaignCode;
    float curOriginalAmount = 0;
    float curPaidAmount = 0;
};

struct KtEventPayment {
    std::string orderId;
    std::string subitem;
    std::string sku;
    // Unlike the order's currency, which is optional here.
    std::shared_ptr<KtCurrency> currency;  // required: a payment without it is refused
    float originalAmount = 0;
    std::shared_ptr<int32_t> campaignCode;
    std::string voucherId;
    std::string usedVoucherId;
    float paidAmount = 0;
    std::string suitId;
    std::string cashierName;
    std::string cashierTitle;
    std::shared_ptr<KtPaidPlatform> paidPlatform;  // required, as the currency
    std::shared_ptr<KtResult> result;
    std::shared_ptr<KtIapType> iapType;
    float curOriginalAmount = 0;
    float curPaidAmount = 0;
};

struct KtEventUpdate {
    // Defaults to KtUpdateOpUpdateCheck (0); the result and elapsed time stay optional.
    KtUpdateOp operation = KtUpdateOpUpdateCheck;
    std::shared_ptr<KtUpdateResult> result;
    std::shared_ptr<float> elapsed;
};

// Passed to trackAppOpenNotification by pointer rather than by reference.
struct KtEventAppOpenNotification {
    std::string msgTitle;
    std::string msgContent;
    std::string linkUrl;
    std::string planId;
    std::string audienceId;
    std::string planStrategyId;
    std::string planType;
    std::string strategyUnitId;
};

}  // namespace kelto::usage
