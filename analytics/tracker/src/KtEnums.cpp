/*
 * Turns each tracker enumeration into the text sent with events by indexing a fixed table with the
 * enum's number, so position i of a table is the text of value i. A number outside its table
 * raises a KtException carrying that table's message and the function name toString, or userType
 * for user types.
 */
#include "analytics/tracker/KtEnums.h"

#include <array>
#include <string_view>

#include "analytics/tracker/KtException.h"

namespace kelto::usage {

namespace {

// Negative numbers are refused, as well as those at or past the table size N. The result is a copy
// of the table text.
template <size_t N>
std::string TextOf(const std::array<std::string_view, N>& texts, int32_t value,
                   const std::string& unknownMessage, const char* functionName = "toString") {
    if (value < 0 || static_cast<size_t>(value) >= N) {
        RaiseKtException(unknownMessage, functionName);
    }
    return std::string(texts[static_cast<size_t>(value)]);
}

// Builds the message for a bad value: Numbered("Unknown Event [", 20) gives "Unknown Event [20]!".
std::string Numbered(const char* prefix, int32_t value) {
    return std::string(prefix) + std::to_string(value) + "]!";
}

constexpr std::array<std::string_view, 2> kEditions = {"china", "overseas"};
// Fifteen texts, so event types 0 to 14 are accepted and 15 raises "Unknown Event [15]!".
constexpr std::array<std::string_view, 15> kEventTypes = {
    "Activity", "PaLaunchPal", "Login",  "Click",   "View",
    "Cashier",  "Share",       "Task",   "File",    "Order",
    "Payment",  "Uninstall",   "Update", "Crashed", "AppOpenNotification"};
// Value 9 gives "keltouserid". Value 0 gives "unknown", which is a valid text and not an error.
constexpr std::array<std::string_view, 12> kUserTypes = {
    "unknown", "mobilephone", "email", "weixin",      "qq",     "deviceid",
    "baidu",   "huawei",      "apple", "keltouserid", "google", "facebook"};
constexpr std::array<std::string_view, 4> kResults = {"Success", "Cancelled", "Fail", "Unknown"};
constexpr std::array<std::string_view, 5> kClickTypes = {"Button", "Banner", "Tutorial", "File",
                                                         "Others"};
constexpr std::array<std::string_view, 2> kIoTypes = {"Input", "Output"};
// Eleven currency codes: value 1 gives "USD", and value 11 raises.
constexpr std::array<std::string_view, 11> kCurrencies = {"CNY", "USD", "EUR", "HKD", "TWD", "MOP",
                                                          "SGD", "JPY", "KRW", "INR", "GBP"};
constexpr std::array<std::string_view, 10> kPaidPlatforms = {
    "Alipay",    "WeChatPay", "PayPal",   "Tenpay", "CIECC",
    "GooglePay", "HuaweiPay", "AppleIAP", "Paddle", "ChinaUnionPay"};
constexpr std::array<std::string_view, 4> kIapTypes = {"Consumable", "NonConsumable",
                                                       "AutoRenewable", "NonRenewable"};
constexpr std::array<std::string_view, 5> kUpdateOps = {
    "UpdateCheck", "DownloadStart", "DownloadEnd", "UpgrateStart", "UpgrateEnd"};
constexpr std::array<std::string_view, 6> kUpdateResults = {"Success", "Cancelled", "Timeout",
                                                            "Fail",    "Latest",    "Updateable"};

}  // namespace

std::string toString(KtEdition value) {
    return TextOf(kEditions, value, Numbered("Unknown edition [", value));
}
std::string toString(KtEventType value) {
    return TextOf(kEventTypes, value, Numbered("Unknown Event [", value));
}
std::string toString(KtUserType value) {
    return TextOf(kUserTypes, value, Numbered("Unknown user type [", value), "userType");
}
std::string toString(KtResult value) {
    return TextOf(kResults, value, Numbered("Unknown task result [", value));
}
std::string toString(ClickType value) {
    return TextOf(kClickTypes, value, Numbered("Unknown ClickType [", value));
}
// This is the only message that leaves out the number: every invalid io type gives the same text.
std::string toString(KtIoType value) {
    return TextOf(kIoTypes, value, "the io type is invalid");
}
std::string toString(KtCurrency value) {
    return TextOf(kCurrencies, value, Numbered("Unknown currency [", value));
}
std::string toString(KtPaidPlatform value) {
    return TextOf(kPaidPlatforms, value, Numbered("Unknown paid platform [", value));
}
std::string toString(KtIapType value) {
    return TextOf(kIapTypes, value, Numbered("Unknown ktIapType [", value));
}
std::string toString(KtUpdateOp value) {
    return TextOf(kUpdateOps, value, Numbered("Unknown KtUpdateOp [", value));
}
std::string toString(KtUpdateResult value) {
    return TextOf(kUpdateResults, value, Numbered("Unknown KtUpdateResult [", value));
}

}  // namespace kelto::usage
