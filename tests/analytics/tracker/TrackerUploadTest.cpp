// What reaches a real collector: deferred events at shutdown, flush-now
// events at once, the identity across runs, and records kept in the data
// file while the collector fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "Collector.h"
#include "TrackerWorld.h"
#include "analytics/sdk/RecordConsumer.h"
#include "analytics/sdk/SendState.h"
#include "analytics/tracker/IdentityStore.h"
#include "analytics/tracker/UsageTrackerImpl.h"
#include "analytics/tracker/UsageTrackerWrapper.h"
#include "analytics/tracker/Utf8Text.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

namespace quibex::test {
using namespace kelto::usage;

namespace {

using namespace std::chrono_literals;
using quibex::collector::Collector;

// Each test runs a real collector beside the tracker world, so records are checked as the
// collector received them, not as the analytics library queued them.
class TrackerUpload : public TrackerWorld {
protected:
    void SetUp() override {
        TrackerWorld::SetUp();
        // The collector must start with a positive result before any test builds an upload URL
        // from it; otherwise the test stops here.
        ASSERT_GT(collector_.Start(), 0);
    }
    void TearDown() override {
        // The base TearDown resets the tracker first, so any shutdown flush still reaches a
        // running collector; stopping the collector first would lose those uploads.
        TrackerWorld::TearDown();
        collector_.Stop();
    }

    // Parses every record the collector stored, across all uploads and projects, in the order the
    // collector lists them.
    std::vector<Json::Value> Received() const {
        std::vector<Json::Value> records;
        for (const auto& stored : collector_.Records()) {
            records.push_back(ParseLenientJson(stored.text));
        }
        return records;
    }

    // Keeps only records of the given type, "track" unless asked otherwise, so profile records can
    // be counted separately.
    static std::vector<std::string> Names(const std::vector<Json::Value>& records,
                                          const std::string& type = "track") {
        std::vector<std::string> names;
        for (const auto& r : records) {
            if (r["type"].asString() != type)
                continue;
            const std::string event = r["event"].asString();
            // Task events are named by their kt_task_name property, so Task("kept") yields "kept";
            // every other event keeps its event name, such as "KtEventActivity".
            names.push_back(event == "KtEventTask" ? r["properties"]["kt_task_name"].asString()
                                                   : event);
        }
        return names;
    }

    // Builds a task with a successful result and zero elapsed time; only the name differs between
    // calls.
    static KtEventTask Task(const char* name) {
        KtEventTask task;
        task.name = name;
        task.result = std::make_shared<KtResult>(KtResultSuccess);
        task.elapsed = std::make_shared<float>(0.0f);
        return task;
    }

    // The deferred jobs raise the pending counter on threads of their own;
    // the shutdown flushes only what they have counted.
    bool WaitForPending(int32_t count) {
        return WaitForCounter([count](int32_t n) { return n >= count; });
    }
    // The flush job that sent everything has cleared the counter.
    bool WaitUntilNothingPending() {
        return WaitForCounter([](int32_t n) { return n == 0; });
    }
    // Polls the tracker's pending counter every millisecond for up to ten seconds and returns
    // false on timeout, so callers can ASSERT rather than hang.
    bool WaitForCounter(const std::function<bool(int32_t)>& reached) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!reached(State().pending->load())) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // The running tracker's data file on the host.
    std::filesystem::path DataFile() {
        // A path that cannot be mapped to the host becomes an empty path, which TextOf then reads
        // as "".
        return platform::ToHostPath(
                   AnsiToWide(State().storageDirectory + usage_analytics::kDataFileName))
            .value_or("");
    }
    static std::string TextOf(const std::filesystem::path& file) {
        return std::filesystem::exists(file) ? readFile(file) : "";
    }

    // Reaches the implementation's state through the wrapper, so it is used only between Start and
    // ResetTracker, while a tracker exists.
    const TrackerState& State() {
        auto* wrapper = dynamic_cast<UsageTrackerWrapper*>(GetTracker().get());
        return dynamic_cast<UsageTrackerImpl*>(wrapper->implementation())->state();
    }

    Collector collector_;
};

TEST_F(TrackerUpload, DeferredEventsWaitForTheShutdownFlush) {
    // The task events tracked below are deferred: they wait in the tracker until the shutdown
    // flush sends them.
    auto tracker = Start(InstallerParams(collector_.UploadUrl()));
    for (const char* name : {"下载器启动", "开始下载大包", "大包下载完毕"}) {
        tracker->trackTask(Task(name), KtContextProperties());
    }
    // Shutting down before all three are counted could send fewer, so the test waits for the
    // counter first.
    ASSERT_TRUE(WaitForPending(3)) << "each deferred event's job counts it";
    EXPECT_TRUE(collector_.Uploads().empty()) << "deferred events are not sent on their own";
    // Dropping the test's pointer alone does not end the tracker; ResetTracker triggers the
    // shutdown flush that uploads the three events.
    tracker.reset();
    ResetTracker();
    const auto received = Received();
    EXPECT_EQ(Names(received),
              (std::vector<std::string>{"下载器启动", "开始下载大包", "大包下载完毕"}));
    for (const auto& record : received) {
        EXPECT_EQ(record["properties"]["kt_app_id"].asString(), "Quibex.downloader");
        EXPECT_EQ(collector_.Records()[0].project, "pc");
    }
}

TEST_F(TrackerUpload, TaskReportedJustBeforeTheShutdownIsSentByIt) {
    // The task's own job has not counted it yet when the shutdown looks.
    auto tracker = Start(InstallerParams(collector_.UploadUrl()));
    // Shutdown follows immediately, with no wait for the pending counter, yet the event must still
    // be uploaded.
    tracker->trackTask(Task("安装成功"), KtContextProperties());
    tracker.reset();
    ResetTracker();
    EXPECT_EQ(Names(Received()), std::vector<std::string>{"安装成功"});
}

TEST_F(TrackerUpload, CrashIsKeptInTheDataFileBeforeItsUploadStarts) {
    auto tracker = Start(InstallerParams(collector_.UploadUrl()));
    tracker->trackActivity(KtContextProperties());
    // Eleven records: the activity and its ten profile records, as the activity test below counts
    // them.
    ASSERT_TRUE(collector_.WaitForRecords(11, 10s));
    ASSERT_TRUE(WaitUntilNothingPending());
    // The earlier flush succeeded, so the crash does not meet a send state that is already
    // failing.
    ASSERT_TRUE(usage_analytics::LastSendOk()) << "crash reports now upload on the caller's thread";

    // As the installer reports it: the task first, whose count lets the crash report flush.
    tracker->trackTask(Task("崩溃退出"), KtContextProperties());
    ASSERT_EQ(State().pending->load(), 1) << "counted on the caller's thread";
    // Holding uploads keeps the crash report's request open, so the data file can be inspected
    // while the upload is still in flight.
    collector_.HoldUploads(true);
    // trackCrash blocks while the upload is held, so it runs on its own thread and is joined after
    // the release.
    std::thread crashing([&] { tracker->trackCrash("崩溃"); });
    // Two arrivals: the activity flush from above and now the crash report's upload.
    ASSERT_TRUE(collector_.WaitForArrivals(2, 10s)) << "the crash report should be on its way";
    // The path is taken while the tracker still runs, since State() needs a live tracker, and is
    // reused after shutdown.
    const std::filesystem::path dataFile = DataFile();
    const std::string whileUploading = TextOf(dataFile);
    EXPECT_NE(whileUploading.find("\"event\":\"AppCrashed\""), std::string::npos)
        << "a dying process may never see its upload end: " << whileUploading;
    collector_.HoldUploads(false);
    crashing.join();

    tracker.reset();
    ResetTracker();
    // Once delivered, the data file is empty, so the next run resends nothing.
    EXPECT_EQ(TextOf(dataFile), "") << "delivered: nothing waits for the next run";
    EXPECT_EQ(Names(Received()),
              (std::vector<std::string>{"KtEventActivity", "崩溃退出", "AppCrashed"}));
}

TEST_F(TrackerUpload, FailingCollectorIsTriedThreeTimesAndTheRecordsWaitInTheDataFile) {
    // With these faults no upload is stored, so every flush attempt fails.
    collector_.SetFaults({500, 0, false, -1});
    auto tracker = Start(InstallerParams(collector_.UploadUrl()));
    tracker->trackTask(Task("kept"), KtContextProperties());
    tracker->trackTask(Task("kept too"), KtContextProperties());
    ASSERT_TRUE(WaitForPending(2)) << "each deferred event's job counts it";
    tracker.reset();
    ResetTracker();
    // Exactly three attempts reach the collector and none is stored; the two records stay in the
    // data file.
    EXPECT_EQ(collector_.Uploads().size(), 3u) << "three full flushes at shutdown";
    EXPECT_TRUE(collector_.Records().empty());

    // Clearing the faults lets the second run deliver, and its first flush carries the records
    // kept from the failed run.
    collector_.SetFaults({});
    tracker = Start(InstallerParams(collector_.UploadUrl()));
    tracker->trackTask(Task("next run"), KtContextProperties());
    tracker.reset();
    ResetTracker();
    EXPECT_EQ(Names(Received()), (std::vector<std::string>{"kept", "kept too", "next run"}))
        << "the stored records go first, at the next run's first flush";
}

TEST_F(TrackerUpload, PaymentIsSentAtOnceWithItsProfileAndRaisesTheVipLevel) {
    auto tracker = Start(InstallerParams(collector_.UploadUrl()));
    KtEventPayment payment;
    payment.orderId = "order-0";
    payment.currency = std::make_shared<KtCurrency>(KtCurrencyCNY);
    payment.paidPlatform = std::make_shared<KtPaidPlatform>(KtPaidPlatformWeChatPay);
    payment.result = std::make_shared<KtResult>(KtResultSuccess);
    // A payment is not deferred: its records go out without waiting for shutdown.
    tracker->trackPayment(payment, KtContextProperties());  // amounts 0 are accepted
    // Five records: the payment, two profile_increment records, one profile_set_once and one
    // profile_set, as counted below.
    ASSERT_TRUE(collector_.WaitForRecords(5, 10s)) << "a payment is a flush-now event";
    const auto received = Received();
    EXPECT_EQ(Names(received), std::vector<std::string>{"KtEventPayment"});
    EXPECT_EQ(received[0]["properties"]["kt_paid_amount"].asDouble(), 0.0);
    EXPECT_EQ(received[0]["properties"]["kt_paid_platform"].asString(), "WeChatPay");
    EXPECT_EQ(Names(received, "profile_increment").size(), 2u);
    EXPECT_EQ(Names(received, "profile_set_once").size(), 1u);
    EXPECT_EQ(Names(received, "profile_set").size(), 1u);
    const std::string file = State().identityFilePath;
    // After one successful payment the identity file holds a VIP level of "1".
    EXPECT_EQ(platform::GetProfileString(L"Base", L"UserVipLevel", L"", AnsiToWide(file)), L"1");
}

TEST_F(TrackerUpload, ActivityGoesOutWithTheInstallSourceAndItsProfileRecords) {
    auto tracker = Start(InstallerParams(collector_.UploadUrl()));
    KtContextProperties context;
    // The context property's name becomes the activity's ktc_ab value.
    context.setProperty("IN", {KtEventTypeActivity});
    tracker->trackActivity(context);
    // One activity record plus ten profile records make the eleven checked at the end.
    ASSERT_TRUE(collector_.WaitForRecords(11, 10s));
    const auto received = Received();
    ASSERT_EQ(Names(received), std::vector<std::string>{"KtEventActivity"});
    const Json::Value& p = received[0]["properties"];
    EXPECT_EQ(p["$ios_install_source"].asString(), "android_id=123##imei=1234##mac=123");
    EXPECT_EQ(p["$user_agent"].asString(), "Mozilla/5.0(Windows 10; Win64;)");
    EXPECT_EQ(p["ktc_ab"].asString(), "IN");
    // Three visit dates and seven texts.
    EXPECT_EQ(Names(received, "profile_set_once").size() + Names(received, "profile_set").size(),
              10u);
    EXPECT_EQ(received.size(), 11u);
}

struct SimulatedWindowsCase {
    const char* version;  // QUIBEX_WINDOWS_VERSION
    const char* wow64;    // QUIBEX_WOW64: a 64-bit system
    const char* name;
    const char* userAgent;
};

TEST_F(TrackerUpload, SimulatedWindowsNamesItsVersionAndUserAgent) {
    const SimulatedWindowsCase kCases[] = {
        {"5.1.2600", "0", "XP", "Mozilla/5.0(Windows XP; Win32;)"},
        {"6.1.7601", "1", "7", "Mozilla/5.0(Windows 7; Win64;)"},
        {"6.1.7601", "0", "7-32", "Mozilla/5.0(Windows 7-32; Win32;)"},
        {"10.0.19045", "1", "10", "Mozilla/5.0(Windows 10; Win64;)"},
        {"10.0.22621", "1", "11", "Mozilla/5.0(Windows 11; Win64;)"},
        {"10.1.100", "1", "11+", "Mozilla/5.0(Windows 11+; Win64;)"},
    };
    // A task, the activity and its ten profile records.
    constexpr std::size_t kRecordsPerRun = 12;
    std::size_t expected = 0;
    for (const SimulatedWindowsCase& c : kCases) {
        // Each run uploads to its own project: the first case uses "run0", and after one run
        // expected is 12, so the second uses "run1".
        const std::string project = "run" + std::to_string(expected / kRecordsPerRun);
        // A "1" in wow64 means a 64-bit system, matching the Win64 user agents in the table.
        SCOPED_TRACE(std::string(c.version) + (c.wow64[0] == '1' ? " 64-bit" : " 32-bit"));
        setEnv("QUIBEX_WINDOWS_VERSION", c.version);
        setEnv("QUIBEX_WOW64", c.wow64);
        // The environment variables are set before Start, so the tracker reads the simulated
        // version when it starts.
        auto tracker = Start(InstallerParams(collector_.UploadUrl(project)));
        tracker->trackTask(Task("preset"), KtContextProperties());
        tracker->trackActivity(KtContextProperties());
        expected += kRecordsPerRun;
        // The task is deferred, so only eleven records arrive here; the twelfth comes with the
        // shutdown flush below.
        ASSERT_TRUE(collector_.WaitForRecords(expected, 10s)) << "the activity is sent at once";
        tracker.reset();
        ResetTracker();

        int profiles = 0;
        for (const auto& stored : collector_.Records()) {
            // Records from earlier runs share the collector, so only this run's project is
            // checked.
            if (stored.project != project)
                continue;
            const Json::Value record = ParseLenientJson(stored.text);
            const Json::Value& p = record["properties"];
            const std::string event = record["event"].asString();
            if (event == "KtEventTask") {
                EXPECT_EQ(p["$os_version"].asString(), c.name) << "the preset super property";
            } else if (event == "KtEventActivity") {
                EXPECT_EQ(p["$os_version"].asString(), c.name);
                EXPECT_EQ(p["$user_agent"].asString(), c.userAgent);
            } else if (p.isMember("kt_os_version")) {
                ++profiles;
                EXPECT_EQ(p["kt_os_version"].asString(), c.name);
            }
        }
        EXPECT_EQ(profiles, 1) << "the activity's profile names the version too";
    }
}

TEST_F(TrackerUpload, LoginWithUserIdSignsUpAndBecomesTheIdentity) {
    auto tracker = Start(InstallerParams(collector_.UploadUrl()));
    // The anonymous id is captured before login so the signup record can be checked to link it to
    // the new user id.
    const std::string anonymous = State().distinctId;
    KtUserInfo user;
    user.userId = "kelto-1001";
    user.userType = KtUserTypeKeltoUserId;
    user.vipLevel = 3;
    // Login with a user id yields a login event and a $SignUp record, after which later events use
    // the user id as distinct_id.
    tracker->trackLogin(user, true, "", KtContextProperties());
    KtEventView view;
    view.name = "after login";
    tracker->trackView(view, KtContextProperties());
    // Read while the tracker runs; after shutdown the file is still checked for the stored login
    // state.
    const std::string file = State().identityFilePath;
    tracker.reset();
    ResetTracker();

    const auto received = Received();
    // Exactly three records: the login, the signup and the view, in that order.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0]["event"].asString(), "KtEventLogin");
    EXPECT_EQ(received[0]["properties"]["kt_login_id"].asString(), "kelto-1001");
    EXPECT_EQ(received[0]["properties"]["kt_type"].asString(), "keltouserid");
    EXPECT_EQ(received[1]["type"].asString(), "track_signup");
    EXPECT_EQ(received[1]["event"].asString(), "$SignUp");
    EXPECT_EQ(received[1]["original_id"].asString(), anonymous);
    EXPECT_EQ(received[1]["distinct_id"].asString(), "kelto-1001");
    EXPECT_EQ(received[2]["event"].asString(), "KtEventView");
    EXPECT_EQ(received[2]["distinct_id"].asString(), "kelto-1001");
    EXPECT_TRUE(received[2]["properties"]["$is_login_id"].asBool());
    EXPECT_EQ(received[2]["properties"]["kt_user_id"].asString(), "kelto-1001");
    EXPECT_EQ(platform::GetProfileString(L"Base", L"UserId", L"", AnsiToWide(file)), L"kelto-1001");
    EXPECT_EQ(platform::GetProfileString(L"Base", L"isLogined", L"", AnsiToWide(file)), L"OK");
    EXPECT_EQ(platform::GetProfileString(L"Base", L"UserVipLevel", L"", AnsiToWide(file)), L"3");
}

TEST_F(TrackerUpload, IdentitySurvivesARestartWithTheSameCollector) {
    auto tracker = Start(InstallerParams(collector_.UploadUrl()));
    tracker->trackTask(Task("first run"), KtContextProperties());
    const std::string firstId = State().distinctId;
    tracker.reset();
    ResetTracker();
    tracker = Start(InstallerParams(collector_.UploadUrl()));
    // The second start reloads the stored identity, so both runs' records carry the first run's
    // id.
    EXPECT_EQ(State().distinctId, firstId);
    tracker->trackTask(Task("second run"), KtContextProperties());
    tracker.reset();
    ResetTracker();
    const auto received = Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]["distinct_id"].asString(), firstId);
    EXPECT_EQ(received[1]["distinct_id"].asString(), firstId);
}

}  // namespace
}  // namespace quibex::test
