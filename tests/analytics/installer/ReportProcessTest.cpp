// The installer's analytics as a real process sees it: the settings file and
// the command line switch, the reports at exit, and a real segmentation fault
// whose report reaches the collector, or the data file and then the
// collector at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Collector.h"
#include "FreshMachine.h"
#include "Json.h"
#include "ProcessRunner.h"

namespace {

using namespace std::chrono_literals;
using quibex::collector::Collector;
using quibex::test::BuiltProgram;
using quibex::test::ProcessResult;
using quibex::test::RunProcess;

using quibex::test::ParseLenientJson;

class InstallerProcess : public quibex::test::FreshMachine {
protected:
    void SetUp() override {
        FreshMachine::SetUp();
        // A folder of its own, so its settings file concerns this case only.
        folder_ = sysroot() / "probe";
        std::filesystem::create_directories(folder_);
        probe_ = folder_ / "report-probe";
        std::filesystem::copy_file(BuiltProgram("tests/analytics/installer/report-probe"), probe_);
        std::filesystem::permissions(probe_, std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
    }

    void WriteSettings(const std::string& content) {
        writeFile(folder_ / "KeltoInstallerConfig.ini", content);
    }

    ProcessResult Run(const std::string& collectorUrl, std::vector<std::string> args) {
        args.insert(args.begin(), probe_.string());
        return RunProcess(args, {{"QUIBEX_COLLECTOR_URL", collectorUrl}}, 60s);
    }

    static std::vector<std::string> Reports(const Collector& collector) {
        std::vector<std::string> reports;
        for (const auto& stored : collector.Records()) {
            const Json::Value record = ParseLenientJson(stored.text);
            const std::string event = record["event"].asString();
            const Json::Value& p = record["properties"];
            if (event == "KtEventTask")
                reports.push_back("task:" + p["kt_task_name"].asString());
            if (event == "KtEventClick")
                reports.push_back("click:" + p["kt_name"].asString());
            if (event == "AppCrashed")
                reports.push_back("crash:" + p["app_crashed_reason"].asString());
        }
        return reports;
    }

    // A run that crashed after its "开始下载大包" left its reports for the next
    // start, which sends them, in order, before its own.
    void ExpectTheCrashSentAtTheNextStart() {
        Collector collector;
        ASSERT_GT(collector.Start(), 0);
        const ProcessResult next = Run(collector.UploadUrl(), {"task=下载器启动"});
        ASSERT_EQ(next.exitStatus, 0) << Describe(next);
        EXPECT_EQ(Reports(collector),
                  (std::vector<std::string>{"task:开始下载大包", "task:崩溃退出", "crash:崩溃",
                                            "task:下载器启动"}));
    }

    // The tracker's storage folder "...\KTLocal\Quibex.downloader", when it exists.
    bool TrackerFolderExists() const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sysroot())) {
            if (entry.is_directory() && entry.path().filename() == "KTLocal")
                return true;
        }
        return false;
    }

    static std::string Describe(const ProcessResult& r) {
        return "exit " + std::to_string(r.exitStatus) + " signal " + std::to_string(r.signal) +
               "\nout: " + r.out + "\nerr: " + r.err;
    }

    std::filesystem::path folder_;
    std::filesystem::path probe_;
};

TEST_F(InstallerProcess, ReportsReachTheCollectorAtExit) {
    Collector collector;
    ASSERT_GT(collector.Start(), 0);
    const ProcessResult result =
        Run(collector.UploadUrl(), {"click=立即安装", "task=下载器启动", "task=开始下载大包"});
    ASSERT_EQ(result.exitStatus, 0) << Describe(result);
    EXPECT_EQ(Reports(collector),
              (std::vector<std::string>{"click:立即安装", "task:下载器启动", "task:开始下载大包"}));
}

TEST_F(InstallerProcess, SettingsFileSwitchOffMeansNoFileAndNoRequest) {
    WriteSettings("[Install]\r\nIsEnableAppAnalytics=false\r\n");
    Collector collector;
    ASSERT_GT(collector.Start(), 0);
    const ProcessResult result = Run(collector.UploadUrl(), {"click=立即安装", "task=下载器启动"});
    ASSERT_EQ(result.exitStatus, 0) << Describe(result);
    EXPECT_FALSE(TrackerFolderExists()) << "no analytics file may be created";
    EXPECT_TRUE(collector.Uploads().empty());
}

TEST_F(InstallerProcess, CommandLineSwitchOffStartsTheTrackerButSendsNothing) {
    Collector collector;
    ASSERT_GT(collector.Start(), 0);
    const ProcessResult result = Run(collector.UploadUrl(), {"-isenableappanalytics=false",
                                                             "click=立即安装", "task=下载器启动"});
    ASSERT_EQ(result.exitStatus, 0) << Describe(result);
    EXPECT_TRUE(TrackerFolderExists()) << "the tracker started before the command line applied";
    EXPECT_TRUE(collector.Uploads().empty()) << "no report and no shutdown flush";
}

TEST_F(InstallerProcess, SegmentationFaultOnAWorkerIsReportedAsACrash) {
    Collector collector;
    ASSERT_GT(collector.Start(), 0);
    const ProcessResult crashed = Run(collector.UploadUrl(), {"task=开始下载大包", "segv-thread"});
    EXPECT_FALSE(crashed.timedOut) << "the dying process must not hang";
    EXPECT_NE(crashed.exitStatus, 0) << Describe(crashed);
    EXPECT_EQ(crashed.out.find("probe done"), std::string::npos) << Describe(crashed);

    // Whatever the crash could not send waits in the data file for the next start.
    const ProcessResult next = Run(collector.UploadUrl(), {"task=下载器启动"});
    ASSERT_EQ(next.exitStatus, 0) << Describe(next);
    const auto reports = Reports(collector);
    const std::vector<std::string> expected = {"task:开始下载大包", "task:崩溃退出", "crash:崩溃",
                                               "task:下载器启动"};
    EXPECT_EQ(reports, expected);
}

TEST_F(InstallerProcess, CrashWhileTheCollectorIsDownIsSentAtTheNextStart) {
    Collector down;
    ASSERT_GT(down.Start(), 0);
    const std::string deadUrl = down.UploadUrl();
    down.Stop();  // nothing listens there any more

    const ProcessResult crashed = Run(deadUrl, {"task=开始下载大包", "segv"});
    EXPECT_FALSE(crashed.timedOut) << "the dying process must not hang";
    EXPECT_NE(crashed.exitStatus, 0) << Describe(crashed);

    ExpectTheCrashSentAtTheNextStart();
}

TEST_F(InstallerProcess, CrashWhileTheCollectorHangsIsSentAtTheNextStart) {
    // The collector takes the upload and never answers in time: every POST
    // runs into its time-out, longer than the dying process waits.
    Collector hanging;
    hanging.SetFaults({200, 60000, false, -1});
    ASSERT_GT(hanging.Start(), 0);
    const ProcessResult crashed = Run(hanging.UploadUrl(), {"task=开始下载大包", "segv"});
    EXPECT_FALSE(crashed.timedOut) << "the dying process must not hang";
    EXPECT_NE(crashed.exitStatus, 0) << Describe(crashed);
    hanging.Stop();

    ExpectTheCrashSentAtTheNextStart();
}

}  // namespace
