// The installer's reports in process, against a real collector: what each
// report carries, the A/B rule, the pipeline's task reports in order, and
// the analytics switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Collector.h"
#include "FreshMachine.h"
#include "Json.h"
#include "analytics/installer/InstallEventReporter.h"
#include "analytics/installer/InstallerAnalytics.h"
#include "analytics/tracker/UsageTracker.h"
#include "app/settings/InstallerSettings.h"
#include "platform/Paths.h"

namespace {

using namespace std::chrono_literals;
using quibex::collector::Collector;

using quibex::test::ParseLenientJson;

// Each test starts on a fresh machine with a local collector running, its upload URL in the
// environment and analytics on. Tear-down resets the tracker singleton so the next test begins
// without one.
class InstallerReports : public quibex::test::FreshMachine {
protected:
    void SetUp() override {
        FreshMachine::SetUp();
        ASSERT_GT(collector_.Start(), 0);
        setEnv("QUIBEX_COLLECTOR_URL", collector_.UploadUrl());
        InstallerSettings::Instance().IsEnableAppAnalytics = true;
    }
    void TearDown() override {
        kelto::usage::ResetTracker();
        collector_.Stop();
        FreshMachine::TearDown();
    }

    // Every stored upload, parsed leniently as JSON, in arrival order.
    std::vector<Json::Value> Received() const {
        std::vector<Json::Value> records;
        for (const auto& stored : collector_.Records()) {
            records.push_back(ParseLenientJson(stored.text));
        }
        return records;
    }

    // "task:<name>", "click:<name>", "view:<name>" of the received events, in order.
    std::vector<std::string> Reports() const {
        std::vector<std::string> reports;
        for (const auto& r : Received()) {
            const std::string event = r["event"].asString();
            const Json::Value& p = r["properties"];
            if (event == "KtEventTask")
                reports.push_back("task:" + p["kt_task_name"].asString());
            if (event == "KtEventClick")
                reports.push_back("click:" + p["kt_name"].asString());
            if (event == "KtEventView")
                reports.push_back("view:" + p["kt_name"].asString());
            // Crash events also appear, as "crash:" followed by their reason.
            if (event == "AppCrashed")
                reports.push_back("crash:" + p["app_crashed_reason"].asString());
        }
        return reports;
    }

    // The tracker's folder under local application data. Its existence tells whether a tracker
    // start got far enough to write files.
    std::filesystem::path TrackerFolder() const {
        return *platform::ToHostPath(
            platform::GetSpecialFolder(platform::SpecialFolder::LocalAppData) + L"\\KTLocal");
    }

    Collector collector_;
};

// The extra properties that carry the installer's A/B group. Most reports below are given them.
const ExtraProperties kIn = {{kAbPropertyKey, kInstallerAbGroup}};

// Four reports in one session. Every report carries the group and the same common properties.
// Per-report fields differ: the click has its type, the first task has a reason and zero elapsed
// time, and the second task has no reason and 12.5 seconds.
TEST_F(InstallerReports, EachReportCarriesItsKeysTheGroupAndTheSuperProperties) {
    StartTracker();
    ReportClick(L"立即安装", kIn);
    ReportView(kIn);
    ReportTask(L"安装失败原因", L":1.code=3；2.msg=x", 0.0f, kIn);
    ReportTask(L"大包下载完毕", L"", 12.5f, kIn);
    StopTracker();

    const auto received = Received();
    ASSERT_EQ(Reports(), (std::vector<std::string>{"click:立即安装", "view:安装中",
                                                   "task:安装失败原因", "task:大包下载完毕"}));
    const InstallerSettings& settings = InstallerSettings::Instance();
    for (const auto& record : received) {
        const Json::Value& p = record["properties"];
        EXPECT_EQ(p["ktc_ab"].asString(), "IN");
        EXPECT_TRUE(p["$is_first_time"].asBool());
        EXPECT_EQ(p["kt_app_id"].asString(), "Quibex.downloader");
        EXPECT_EQ(p["$app_version"].asString(), "1.7.9");
        EXPECT_EQ(p["kt_dlapp_id"].asString(), "Quibex");
        EXPECT_FALSE(p.isMember("kt_dlapp_version"));
        EXPECT_EQ(p["kt_app_store"].asString(),
                  std::string(settings.ExeName.begin(), settings.ExeName.end()));
        EXPECT_EQ(p["kt_edition"].asString(), "china");
    }
    EXPECT_EQ(received[0]["properties"]["kt_click_type"].asString(), "Button");
    const Json::Value& failed = received[2]["properties"];
    EXPECT_EQ(failed["kt_task_result"].asString(), "Success");
    EXPECT_EQ(failed["kt_reason"].asString(), ":1.code=3；2.msg=x");
    EXPECT_EQ(failed["kt_task_elapsed"].asDouble(), 0.0);
    const Json::Value& downloaded = received[3]["properties"];
    // An empty reason leaves kt_reason out entirely rather than sending an empty string.
    EXPECT_FALSE(downloaded.isMember("kt_reason"));
    EXPECT_DOUBLE_EQ(downloaded["kt_task_elapsed"].asDouble(), 12.5);
}

// One A/B row: the value put under the group key, and the value expected in the report.
struct AbCase {
    std::optional<std::wstring> group;  // nullopt: no "AB" entry
    const char* sent;                   // "" : no "ktc_ab"
};

// Only "IN" and "B7" come through as ktc_ab. Lower case, four letters, an empty value and a
// missing entry are dropped, yet all six reports are still sent. The unrelated "ignored" extra
// never reaches the properties.
TEST_F(InstallerReports, OnlyAValidGroupIsAttachedButEveryReportIsSent) {
    const AbCase cases[] = {
        {L"IN", "IN"}, {L"B7", "B7"}, {L"in", ""}, {L"ABCD", ""}, {L"", ""}, {std::nullopt, ""},
    };
    StartTracker();
    for (const AbCase& c : cases) {
        ExtraProperties extra;
        if (c.group)
            extra[kAbPropertyKey] = *c.group;
        extra[L"ignored"] = L"X";
        ReportTask(L"task", L"", 0.0f, extra);
    }
    StopTracker();
    const auto received = Received();
    ASSERT_EQ(received.size(), std::size(cases));
    for (size_t i = 0; i < received.size(); ++i) {
        const Json::Value& p = received[i]["properties"];
        // A non-empty expected string means ktc_ab must be present.
        EXPECT_EQ(p.isMember("ktc_ab"), *cases[i].sent != 0) << "case " << i;
        if (*cases[i].sent) {
            EXPECT_EQ(p["ktc_ab"].asString(), cases[i].sent);
        }
        EXPECT_FALSE(p.isMember("ignored"));
    }
}

// Five pipeline events between the first click and view and the final click produce four task
// reports, in order. A launcher message that arrives after the start has been reported adds
// nothing.
TEST_F(InstallerReports, PipelineEventsMakeTheirTasksInOrderWithElapsedSeconds) {
    StartTracker();
    InstallEventReporter reporter(L"IN");
    ReportClick(L"立即安装", kIn);
    ReportView(kIn);
    reporter.OnEvent(1001, 1.0, L"");
    reporter.OnEvent(1002, 0.5, L"");
    // The pause makes the elapsed seconds of the later task measurable, so they are above zero.
    std::this_thread::sleep_for(50ms);
    reporter.OnEvent(1003, 0.0, L"curl");
    reporter.OnEvent(2001, 0.0, L"");
    reporter.OnEvent(2003, 0.0, L"");
    reporter.OnLauncherMessage();  // too late: the start was reported already
    ReportClick(L"立即体验", kIn);
    StopTracker();

    EXPECT_EQ(Reports(),
              (std::vector<std::string>{"click:立即安装", "view:安装中", "task:下载器启动",
                                        "task:开始下载大包", "task:大包下载完毕", "task:安装成功",
                                        "click:立即体验"}));
    const auto received = Received();
    ASSERT_EQ(received.size(), 7u);
    EXPECT_GT(received[4]["properties"]["kt_task_elapsed"].asDouble(), 0.0);
    EXPECT_GE(received[5]["properties"]["kt_task_elapsed"].asDouble(),
              received[4]["properties"]["kt_task_elapsed"].asDouble());
    // The first task's elapsed time is zero, taken from neither event's seconds.
    EXPECT_EQ(received[2]["properties"]["kt_task_elapsed"].asDouble(), 0.0);
}

// Two launcher messages give a single start report, while each 1001 event yields its own task.
// Events 1006 and 2004 give a two-part reason with a leading colon, and an empty message still
// leaves "msg=" in it.
TEST_F(InstallerReports, DownloaderStartIsReportedOncePerRun) {
    StartTracker();
    InstallEventReporter reporter(L"IN");
    reporter.OnLauncherMessage();
    reporter.OnLauncherMessage();
    reporter.OnEvent(1001, 1.0, L"");
    // The braced values become parts 3 to 5 of a five-part reason with no leading colon. 2.5 is
    // printed with two decimals, false as its text, and 1 as the connection code.
    reporter.OnEvent(1004, 28.0, L"Timeout was reached", {2.5, false, 1});
    reporter.OnEvent(1006, 22.0, L"HTTP 404");
    reporter.OnEvent(1001, 1.0, L"");
    reporter.OnEvent(2004, 5.0, L"");
    StopTracker();
    EXPECT_EQ(Reports(), (std::vector<std::string>{"task:下载器启动", "task:开始下载大包",
                                                   "task:下载失败原因", "task:下载失败原因",
                                                   "task:开始下载大包", "task:安装失败原因"}));
    const auto received = Received();
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[2]["properties"]["kt_reason"].asString(),
              "1.code=28；2.msg=Timeout was reached；3.缓存磁盘容量=2.50G；4.缓存读写权限=无权限；"
              "5.服务器连接状态code=1");
    EXPECT_EQ(received[3]["properties"]["kt_reason"].asString(), ":1.code=22；2.msg=HTTP 404");
    EXPECT_EQ(received[5]["properties"]["kt_reason"].asString(), ":1.code=5；2.msg=");
}

// ReportCrash takes no extra properties, so the crash record has no ktc_ab even though the task
// before it does.
TEST_F(InstallerReports, CrashReportHasItsReasonAndNoGroup) {
    StartTracker();
    ReportTask(L"崩溃退出", L"", 0.0f, kIn);
    ReportCrash();
    StopTracker();
    EXPECT_EQ(Reports(), (std::vector<std::string>{"task:崩溃退出", "crash:崩溃"}));
    EXPECT_FALSE(Received()[1]["properties"].isMember("ktc_ab"));
}

// With analytics off before the start, there is no tracker, no folder and no upload, whatever is
// reported.
TEST_F(InstallerReports, DisabledAnalyticsCreatesNoFileAndSendsNothing) {
    InstallerSettings::Instance().IsEnableAppAnalytics = false;
    StartTracker();
    ReportTask(L"下载器启动", L"", 0.0f, kIn);
    ReportClick(L"立即安装", kIn);
    ReportView(kIn);
    ReportCrash();
    StopTracker();
    EXPECT_EQ(kelto::usage::GetTracker(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(TrackerFolder()));
    EXPECT_TRUE(collector_.Uploads().empty());
}

// Turning analytics off after StartTracker lets the start finish, so the folder and the tracker
// exist. Yet the reports are skipped and the shutdown flush with them, so nothing uploads.
TEST_F(InstallerReports, AnalyticsTurnedOffAfterTheStartReportsNothingAndSkipsTheFlush) {
    StartTracker();
    InstallerSettings::Instance().IsEnableAppAnalytics = false;  // the command line's turn
    ReportTask(L"下载器启动", L"", 0.0f, kIn);
    ReportCrash();
    StopTracker();
    // The start, under way when the switch turned, still ends with a tracker.
    EXPECT_TRUE(std::filesystem::exists(TrackerFolder()));
    EXPECT_NE(kelto::usage::GetTracker(), nullptr)
        << "the tracker started; its shutdown is skipped";
    EXPECT_TRUE(collector_.Uploads().empty());
}

// The wizard holds the start until its first frame is on the screen: until
// then nothing is written, and whatever lets it go, the records keep their
// order.
TEST_F(InstallerReports, AStartHeldForTheWindowWritesNothingUntilItIsLetGo) {
    // The held start ends in one of three ways: an explicit release, the first report, or
    // StopTracker with nothing reported. Each pass removes the folder first and resets the tracker
    // at the end. Only the first two passes send a click and a view, which gives the four expected
    // reports.
    enum class LetGo { Released, FirstReport, FinalStop };
    for (const LetGo letGo : {LetGo::Released, LetGo::FirstReport, LetGo::FinalStop}) {
        SCOPED_TRACE(static_cast<int>(letGo));
        std::filesystem::remove_all(TrackerFolder());
        StartTracker(true);
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(std::filesystem::exists(TrackerFolder())) << "held: no identity file yet";
        EXPECT_EQ(kelto::usage::GetTracker(), nullptr);
        if (letGo == LetGo::Released) {
            LetTrackerStart();
            // Waits for the background start for up to 200 × 25 ms, that is 5 seconds.
            for (int i = 0; i < 200 && !kelto::usage::GetTracker(); ++i) {
                std::this_thread::sleep_for(25ms);
            }
            EXPECT_NE(kelto::usage::GetTracker(), nullptr) << "let go, it starts by itself";
        }
        if (letGo != LetGo::FinalStop) {
            ReportClick(L"立即安装", kIn);
            ReportView(kIn);
        }
        StopTracker();
        EXPECT_TRUE(std::filesystem::exists(TrackerFolder()));
        kelto::usage::ResetTracker();
    }
    EXPECT_EQ(Reports(), (std::vector<std::string>{"click:立即安装", "view:安装中",
                                                   "click:立即安装", "view:安装中"}));
}

// A report made before StartTracker finds no tracker and is dropped, so the later shutdown has
// nothing to upload.
TEST_F(InstallerReports, ReportsBeforeTheStartFindNoTracker) {
    ReportTask(L"libcurl初始化失败", L"", 0.0f, kIn);
    StartTracker();
    StopTracker();
    EXPECT_TRUE(collector_.Uploads().empty()) << "nothing was pending at the shutdown";
}

}  // namespace
