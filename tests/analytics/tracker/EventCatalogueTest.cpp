// The event catalogue's checks and properties, read back from the records
// the analytics library queued (no upload happens in these cases).
#include <gtest/gtest.h>

#include "TrackerWorld.h"
#include "analytics/tracker/DeviceProperties.h"
#include "analytics/tracker/UsageTrackerImpl.h"
#include "analytics/tracker/UsageTrackerWrapper.h"

namespace quibex::test {
using namespace kelto::usage;

namespace {

template <typename T>
std::shared_ptr<T> Some(T value) {
    return std::make_shared<T>(value);
}

// Registers the group text for one event type only; it then appears as "ktc_ab" only on events of
// that type.
KtContextProperties AbFor(int32_t eventType, const char* group = "IN") {
    KtContextProperties context;
    context.setProperty(group, {eventType});
    return context;
}

class EventCatalogue : public TrackerWorld {};

struct TaskCase {
    const char* name;
    std::shared_ptr<KtResult> result;
    std::shared_ptr<float> elapsed;
    // An empty resultText means the result key must be absent.
    const char* resultText;  // "" : no "kt_task_result"
};

TEST_F(EventCatalogue, TaskResultsOutsideTheDecidedThreeAreLeftOut) {
    auto tracker = Start();
    // Only Success, Cancelled and Fail produce a result text; Unknown, the value 9 outside the
    // enumeration and a null result leave the key out, but every task is still recorded.
    const TaskCase cases[] = {
        {"t_success", Some(KtResultSuccess), Some(1.5f), "Success"},
        {"t_cancelled", Some(KtResultCancelled), nullptr, "Cancelled"},
        {"t_fail", Some(KtResultFail), Some(0.0f), "Fail"},
        {"t_unknown", Some(KtResultUnknown), Some(2.0f), ""},
        {"t_out_of_table", Some(static_cast<KtResult>(9)), nullptr, ""},
        {"t_absent", nullptr, nullptr, ""},
    };
    for (const TaskCase& c : cases) {
        KtEventTask task;
        task.name = c.name;
        task.result = c.result;
        task.elapsed = c.elapsed;
        // Only t_fail gets a reason, and an empty reason is left out of the event.
        task.reason = std::string(c.name) == "t_fail" ? "disk full" : "";
        tracker->trackTask(task, AbFor(KtEventTypeTask));
    }
    const auto tasks = Events("KtEventTask");
    // Events gives the queued events of that name in order, so tasks[i] matches cases[i].
    ASSERT_EQ(tasks.size(), std::size(cases)) << "every task is recorded";
    for (size_t i = 0; i < tasks.size(); ++i) {
        const Json::Value& p = tasks[i]["properties"];
        const TaskCase& c = cases[i];
        EXPECT_EQ(p["kt_task_name"].asString(), c.name);
        // *c.resultText != 0 is a test for the empty string.
        EXPECT_EQ(p.isMember("kt_task_result"), *c.resultText != 0) << c.name;
        if (*c.resultText) {
            EXPECT_EQ(p["kt_task_result"].asString(), c.resultText);
        }
        EXPECT_EQ(p.isMember("kt_task_elapsed"), c.elapsed != nullptr) << c.name;
        if (c.elapsed) {
            // DOUBLE_EQ because the float is written and read back as a double.
            EXPECT_DOUBLE_EQ(p["kt_task_elapsed"].asDouble(), *c.elapsed);
        }
        EXPECT_EQ(p.isMember("kt_reason"), std::string(c.name) == "t_fail") << c.name;
        // Each of the six tasks is marked as first-time, not only the first one sent.
        EXPECT_TRUE(p["$is_first_time"].asBool());
        EXPECT_EQ(p["ktc_ab"].asString(), "IN");
    }
}

TEST_F(EventCatalogue, FileEventSizeAndIoRules) {
    auto tracker = Start();
    // A size of 0 is left out, while an io of Output is written as "Output".
    KtEventFile zeroSize;
    zeroSize.aname = "zero";
    zeroSize.size = Some(0.0f);
    zeroSize.io = Some(KtIoTypeOutput);
    tracker->trackFile(zeroSize, KtContextProperties());

    KtEventFile sized;
    sized.aname = "sized";
    sized.size = Some(2048.0f);
    sized.width = Some(640);
    // An Unknown result on a file event is left out, as the checks below show.
    sized.result = Some(KtResultUnknown);
    tracker->trackFile(sized, KtContextProperties());

    KtEventFile badIo;
    badIo.aname = "bad_io";
    // An io value of 2 is refused with one line on standard output.
    badIo.io = Some(static_cast<KtIoType>(2));
    testing::internal::CaptureStdout();
    tracker->trackFile(badIo, KtContextProperties());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to trackFile\n");

    KtEventFile noName;
    // A file event with no aname is refused and queues nothing.
    tracker->trackFile(noName, KtContextProperties());

    const auto files = Events("KtEventFile");
    ASSERT_EQ(files.size(), 2u) << "io 2 and a missing aname are refused";
    EXPECT_EQ(files[0]["properties"]["kt_aname"].asString(), "zero");
    EXPECT_FALSE(files[0]["properties"].isMember("kt_size"));
    EXPECT_EQ(files[0]["properties"]["kt_io"].asString(), "Output");
    EXPECT_EQ(files[1]["properties"]["kt_size"].asDouble(), 2048.0);
    EXPECT_EQ(files[1]["properties"]["kt_width"].asInt(), 640);
    EXPECT_FALSE(files[1]["properties"].isMember("kt_result"));
    EXPECT_FALSE(files[1]["properties"].isMember("kt_io"));
}

struct OrderCase {
    const char* suitId;
    bool currency;
    float original;
    float paid;
    bool recorded;
};

TEST_F(EventCatalogue, OrdersNeedSuitCurrencyAndPositiveAmounts) {
    auto tracker = Start();
    // Only the first order has a suit id, a currency and both amounts above zero; zero, negative,
    // no currency or an empty suit id each refuse the order.
    const OrderCase cases[] = {
        {"suit_ok", true, 99.0f, 88.5f, true},
        {"suit_original_zero", true, 0.0f, 1.0f, false},
        {"suit_paid_zero", true, 1.0f, 0.0f, false},
        {"suit_negative", true, -1.0f, 1.0f, false},
        {"suit_no_currency", false, 1.0f, 1.0f, false},
        {"", true, 1.0f, 1.0f, false},
    };
    for (const OrderCase& c : cases) {
        KtEventOrder order;
        order.suitId = c.suitId;
        // Without this the currency pointer stays null.
        if (c.currency)
            order.currency = Some(KtCurrencyUSD);
        order.originalAmount = c.original;
        order.paidAmount = c.paid;
        tracker->trackOrder(order, KtContextProperties());
    }
    const auto orders = Events("KtEventOrder");
    ASSERT_EQ(orders.size(), 1u);
    const Json::Value& p = orders[0]["properties"];
    EXPECT_EQ(p["kt_suit_id"].asString(), "suit_ok");
    EXPECT_EQ(p["kt_currency"].asString(), "USD");
    EXPECT_DOUBLE_EQ(p["kt_original_amount"].asDouble(), 99.0);
    EXPECT_DOUBLE_EQ(p["kt_paid_amount"].asDouble(), 88.5);
    // With no other currency amount given, that key is left out.
    EXPECT_FALSE(p.isMember("kt_cur_paid_amount"));
}

TEST_F(EventCatalogue, ClickWithoutNameIsRefusedWithOneLine) {
    auto tracker = Start();
    testing::internal::CaptureStdout();
    // A default click has no name and is refused with exactly one line.
    tracker->trackClick(KtEventClick{}, KtContextProperties());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to trackClick\n");
    EXPECT_TRUE(Events("KtEventClick").empty());

    KtEventClick click;
    click.name = "立即安装";
    // The click type is written as "Button"; unset optional fields such as banner index and aname
    // are left out.
    click.clickType = ClickTypeButton;
    click.tabIndex = Some(2);
    tracker->trackClick(click, AbFor(KtEventTypeClick));
    const auto clicks = Events("KtEventClick");
    ASSERT_EQ(clicks.size(), 1u);
    const Json::Value& p = clicks[0]["properties"];
    EXPECT_EQ(p["kt_name"].asString(), "立即安装");
    EXPECT_EQ(p["kt_click_type"].asString(), "Button");
    EXPECT_EQ(p["kt_tab_index"].asInt(), 2);
    EXPECT_FALSE(p.isMember("kt_banner_index"));
    EXPECT_FALSE(p.isMember("kt_aname"));
    EXPECT_EQ(p["ktc_ab"].asString(), "IN");
}

TEST_F(EventCatalogue, ContextGoesOnlyToTheEventTypeItWasRegisteredFor) {
    auto tracker = Start();
    KtEventView view;
    view.name = "安装中";
    // The first context is registered for clicks and is dropped from the view; the second is
    // registered for views with group "B2" and is attached.
    tracker->trackView(view, AbFor(KtEventTypeClick));  // registered for clicks only
    tracker->trackView(view, AbFor(KtEventTypeView, "B2"));
    const auto views = Events("KtEventView");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_FALSE(views[0]["properties"].isMember("ktc_ab"));
    EXPECT_EQ(views[1]["properties"]["ktc_ab"].asString(), "B2");
    EXPECT_EQ(views[1]["properties"]["kt_name"].asString(), "安装中");
}

TEST_F(EventCatalogue, PaymentResultMustBeSuccessOrFail) {
    auto tracker = Start();
    const struct {
        std::shared_ptr<KtResult> result;
        std::string line;
    } cases[] = {
        {Some(KtResultCancelled), "Failed to trackPayment\n"},
        {Some(KtResultUnknown), "Failed to trackPayment\n"},
        {nullptr, "Failed to trackPayment\n"},
    };
    for (const auto& c : cases) {
        KtEventPayment payment;
        payment.orderId = "order-1";
        payment.currency = Some(KtCurrencyCNY);
        payment.paidPlatform = Some(KtPaidPlatformAlipay);
        payment.result = c.result;
        testing::internal::CaptureStdout();
        tracker->trackPayment(payment, KtContextProperties());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    }
    EXPECT_TRUE(Events("KtEventPayment").empty());
    // Queued is empty, so the refusal left nothing in the queue at all, not only no payment event.
    EXPECT_TRUE(Queued().empty()) << "a refused payment writes no profile either";
}

TEST_F(EventCatalogue, PaymentWithoutCurrencyOrPlatformIsRefused) {
    auto tracker = Start();
    // missing 0 leaves the currency null and missing 1 leaves the platform null; each is refused.
    for (int missing = 0; missing < 2; ++missing) {
        KtEventPayment payment;
        payment.orderId = "order-2";
        payment.result = Some(KtResultSuccess);
        if (missing != 0)
            payment.currency = Some(KtCurrencyCNY);
        if (missing != 1)
            payment.paidPlatform = Some(KtPaidPlatformPayPal);
        testing::internal::CaptureStdout();
        tracker->trackPayment(payment, KtContextProperties());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to trackPayment\n");
    }
    EXPECT_TRUE(Queued().empty());
}

TEST_F(EventCatalogue, UpdateEventsNeedResultAndElapsedWhereTheyEnd) {
    auto tracker = Start();
    KtEventUpdate check;
    check.operation = KtUpdateOpUpdateCheck;
    // UpdateCheck is recorded without result or elapsed time, and its result key is still written
    // as an empty string.
    tracker->trackUpdate(check, KtContextProperties());

    KtEventUpdate endWithoutElapsed;
    endWithoutElapsed.operation = KtUpdateOpDownloadEnd;
    endWithoutElapsed.result = Some(KtUpdateResultSuccess);
    testing::internal::CaptureStdout();
    // DownloadEnd with a result but no elapsed time is refused.
    tracker->trackUpdate(endWithoutElapsed, KtContextProperties());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to trackUpdate\n");

    KtEventUpdate upgraded;
    // UpgrateEnd with both result and elapsed time is recorded; the name is used as it stands.
    upgraded.operation = KtUpdateOpUpgrateEnd;
    upgraded.result = Some(KtUpdateResultLatest);
    upgraded.elapsed = Some(3.25f);
    tracker->trackUpdate(upgraded, KtContextProperties());

    const auto updates = Events("KtEventUpdate");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0]["properties"]["kt_update_op"].asString(), "UpdateCheck");
    EXPECT_TRUE(updates[0]["properties"].isMember("kt_update_result"));
    EXPECT_EQ(updates[0]["properties"]["kt_update_result"].asString(), "");
    EXPECT_EQ(updates[1]["properties"]["kt_update_op"].asString(), "UpgrateEnd");
    EXPECT_EQ(updates[1]["properties"]["kt_update_result"].asString(), "Latest");
    EXPECT_DOUBLE_EQ(updates[1]["properties"]["kt_elapsed"].asDouble(), 3.25);
    EXPECT_TRUE(updates[1]["properties"]["$is_first_time"].asBool());
}

TEST_F(EventCatalogue, LoginWithoutUserIdChangesNoIdentity) {
    auto tracker = Start();
    const std::string before = usage_analytics::Sdk::DistinctId();
    KtUserInfo nobody;
    nobody.userType = KtUserTypeEmail;
    // A failed login without a user id is still recorded with its type, result and reason, but
    // sets no user id, no first-time flag and no new identity.
    tracker->trackLogin(nobody, false, "wrong password", AbFor(KtEventTypeLogin));
    const auto logins = Events("KtEventLogin");
    ASSERT_EQ(logins.size(), 1u);
    const Json::Value& p = logins[0]["properties"];
    EXPECT_EQ(p["kt_type"].asString(), "email");
    EXPECT_EQ(p["kt_result"].asString(), "Fail");
    EXPECT_EQ(p["kt_reason"].asString(), "wrong password");
    EXPECT_EQ(p["ktc_ab"].asString(), "IN");
    EXPECT_FALSE(p.isMember("kt_user_id"));
    EXPECT_FALSE(p.isMember("$is_first_time"));
    // The distinct id is unchanged, it is not marked as a login id, and no $SignUp event is
    // queued.
    EXPECT_EQ(usage_analytics::Sdk::DistinctId(), before);
    EXPECT_FALSE(usage_analytics::Sdk::IsLoginId());
    EXPECT_TRUE(Events("$SignUp").empty());
}

TEST_F(EventCatalogue, CrashReportsCarryNoContext) {
    auto tracker = Start();
    // The crash reason goes into "app_crashed_reason", and the event carries neither context nor
    // first-time flag.
    tracker->trackCrash("崩溃");
    const auto crashes = Events("AppCrashed");
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(crashes[0]["properties"]["app_crashed_reason"].asString(), "崩溃");
    EXPECT_FALSE(crashes[0]["properties"].isMember("ktc_ab"));
    EXPECT_FALSE(crashes[0]["properties"].isMember("$is_first_time"));
}

TEST_F(EventCatalogue, AppOpenNotificationChecksItsRequiredTexts) {
    auto tracker = Start();
    testing::internal::CaptureStdout();
    // A null event and an event without planId are each refused with one line.
    tracker->trackAppOpenNotification(nullptr, KtContextProperties());
    KtEventAppOpenNotification missingPlan;
    missingPlan.msgTitle = "t";
    missingPlan.planType = "p";
    tracker->trackAppOpenNotification(&missingPlan, KtContextProperties());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to trackAppOpenNotification\nFailed to trackAppOpenNotification\n");
    // Copies the refused event and adds the missing planId and a link; the message content is
    // never set, so it is left out.
    KtEventAppOpenNotification ok = missingPlan;
    ok.planId = "plan-9";
    ok.linkUrl = "https://example.invalid/x";
    tracker->trackAppOpenNotification(&ok, KtContextProperties());
    const auto events = Events("AppOpenNotification");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["properties"]["$sf_plan_id"].asString(), "plan-9");
    EXPECT_EQ(events[0]["properties"]["$sf_link_url"].asString(), "https://example.invalid/x");
    EXPECT_FALSE(events[0]["properties"].isMember("$sf_msg_content"));
}

TEST_F(EventCatalogue, EveryEventCarriesThePresetSuperProperties) {
    // Set before Start so the screen size is read from it.
    setEnv("QUIBEX_SCREEN_SIZE", "1366x768");
    auto tracker = Start();
    KtEventTask task;
    task.name = "下载器启动";
    tracker->trackTask(task, KtContextProperties());
    const auto tasks = Events("KtEventTask");
    ASSERT_EQ(tasks.size(), 1u);
    const Json::Value& p = tasks[0]["properties"];
    const struct {
        const char* key;
        const char* value;
    } texts[] = {
        {"kt_app_id", "Quibex.downloader"},
        {"$app_id", "Quibex.downloader"},
        {"$app_version", "1.7.9"},
        {"kt_app_store", "quibex-setup"},
        {"kt_edition", "china"},
        {"kt_dlapp_id", "Quibex"},
        {"kt_app_platform", "Windows"},
        {"kt_track_type", "Client"},
        {"kt_sdk_version", "3.3.8"},
        {"kt_sdk", "WindowsCPP"},
        {"$os", "Windows"},
        {"$os_version", "10"},
        {"$lib", "cpp"},
        {"$lib_version", "0.9"},
    };
    // Each preset property must arrive as a string with exactly this value.
    for (const auto& t : texts) {
        EXPECT_EQ(p[t.key].asString(), t.value) << t.key;
    }
    // An empty download version is left out rather than sent as "".
    EXPECT_FALSE(p.isMember("kt_dlapp_version")) << "an empty download version is not sent";
    EXPECT_FALSE(p.isMember("kt_user_id"));
    // The screen size text "1366x768" is split into two integers.
    EXPECT_TRUE(p["$screen_width"].isInt());
    EXPECT_EQ(p["$screen_width"].asInt(), 1366);
    EXPECT_EQ(p["$screen_height"].asInt(), 768);
    EXPECT_TRUE(p.isMember("kt_l10n_locale"));
}

TEST_F(EventCatalogue, LocaleTextSplitsIntoLanguageAndCountry) {
    auto tracker = Start();
    // "zh_TW" is split at the underscore into language and country.
    tracker->setLocale("zh_TW");
    KtEventTask task;
    task.name = "after_locale";
    tracker->trackTask(task, KtContextProperties());
    // A locale without an underscore is not used; the event carries the system locale, the same
    // texts LocaleRule("") returns.
    tracker->setLocale("english");
    task.name = "after_plain_locale";
    tracker->trackTask(task, KtContextProperties());
    const auto tasks = Events("KtEventTask");
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0]["properties"]["kt_l10n_locale"].asString(), "zh_TW");
    EXPECT_EQ(tasks[0]["properties"]["kt_l10n_language"].asString(), "zh");
    EXPECT_EQ(tasks[0]["properties"]["kt_l10n_country"].asString(), "TW");
    const LocaleTexts systemLocale = LocaleRule("");
    EXPECT_EQ(tasks[1]["properties"]["kt_l10n_locale"].asString(), systemLocale.locale);
    EXPECT_EQ(tasks[1]["properties"]["kt_l10n_language"].asString(), systemLocale.language);
    EXPECT_EQ(tasks[1]["properties"]["kt_l10n_country"].asString(), systemLocale.country);
}

TEST_F(EventCatalogue, EmptyAppStorePublishesATrackerThatRecordsNothing) {
    auto params = InstallerParams();
    // An empty app store makes initialisation fail: the SDK is not started, but the tracker is
    // still returned.
    params.appStore = "";
    auto tracker = Start(params);
    ASSERT_NE(tracker, nullptr) << "a failed initialisation still publishes the tracker";
    EXPECT_EQ(usage_analytics::Sdk::Instance(), nullptr);
    KtEventTask task;
    task.name = "ignored";
    testing::internal::CaptureStdout();
    tracker->trackTask(task, KtContextProperties());
    // Even the nameless click that otherwise prints a failure line prints nothing here.
    tracker->trackClick(KtEventClick{}, KtContextProperties());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "")
        << "without an event log the wrapper stays silent";
    EXPECT_TRUE(Queued().empty());
}

TEST_F(EventCatalogue, UnknownEditionStopsBeforeThePresetProperties) {
    auto params = InstallerParams();
    // Edition 2 is outside the known editions: the SDK still starts and events are recorded, but
    // none of the preset properties are added.
    params.edition = static_cast<KtEdition>(2);
    auto tracker = Start(params);
    ASSERT_NE(usage_analytics::Sdk::Instance(), nullptr);
    KtEventTask task;
    task.name = "recorded";
    tracker->trackTask(task, KtContextProperties());
    const auto tasks = Events("KtEventTask");
    ASSERT_EQ(tasks.size(), 1u);
    for (const char* key : {"kt_app_id", "kt_edition", "$os_version", "kt_sdk"}) {
        EXPECT_FALSE(tasks[0]["properties"].isMember(key)) << key;
    }
}

TEST_F(EventCatalogue, AnsiAppNameIsSentAsUtf8) {
    // Code page 936 is set before Start, so the app name and task name are read in that code page
    // and arrive converted to UTF-8.
    setEnv("QUIBEX_ACP", "936");
    auto params = InstallerParams();
    params.appName = "\xBF\xEC\xBC\xF4";  // "快剪" in code page 936
    auto tracker = Start(params);
    KtEventTask task;
    task.name = "\xCF\xC2\xD4\xD8";  // "下载" in code page 936
    tracker->trackTask(task, KtContextProperties());
    const auto tasks = Events("KtEventTask");
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]["properties"]["kt_app_id"].asString(), "快剪");
    EXPECT_EQ(tasks[0]["properties"]["kt_task_name"].asString(), "下载");
}

TEST_F(EventCatalogue, WrapperWithoutImplementationDoesNothing) {
    // A wrapper over a null implementation ignores calls and returns an empty id and a null
    // logger.
    UsageTrackerWrapper empty(nullptr);
    KtEventTask task;
    task.name = "x";
    empty.trackTask(task, KtContextProperties());
    EXPECT_EQ(empty.getPrimaryDistinctId(), "");
    EXPECT_EQ(empty.getTrackLogger(), nullptr);
}

TEST_F(EventCatalogue, InitialisedTrackerHasItsEventLogAndIdentity) {
    auto tracker = Start();
    auto* wrapper = dynamic_cast<UsageTrackerWrapper*>(tracker.get());
    ASSERT_NE(wrapper, nullptr);
    auto* impl = dynamic_cast<UsageTrackerImpl*>(wrapper->implementation());
    ASSERT_NE(impl, nullptr);
    EXPECT_NE(impl->getTrackLogger(), nullptr);
    // The logger is reachable through the implementation, but the wrapper's getTrackLogger returns
    // null.
    EXPECT_EQ(tracker->getTrackLogger(), nullptr);
    // The log file sits in the storage directory and is named after the app id with "_KTSLog.txt".
    const std::string log = impl->state().storageDirectory + "Quibex.downloader_KTSLog.txt";
    EXPECT_EQ(impl->state().logFilePath, log);
    // The wrapper passes on the implementation's primary id, and the SDK's distinct id matches the
    // one the implementation keeps.
    EXPECT_EQ(tracker->getPrimaryDistinctId(), impl->state().primaryDistinctId);
    EXPECT_EQ(usage_analytics::Sdk::DistinctId(), impl->state().distinctId);
}

}  // namespace
}  // namespace quibex::test
