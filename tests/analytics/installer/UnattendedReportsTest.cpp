// quibex-setup -unattended=true against a real package server and a real
// collector: the reports of a whole installation reach the collector at
// exit, in order, each with its A/B group and the tracker's properties; a
// crash during the download is reported too.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "Collector.h"
#include "FreshMachine.h"
#include "Json.h"
#include "ProcessRunner.h"
#include "package_server/PackageServer.h"

namespace {

using namespace std::chrono_literals;
using quibex::collector::Collector;
using quibex::test::BuiltProgram;
using quibex::test::ProcessResult;
using quibex::test::RunProcess;

using quibex::test::ParseLenientJson;

// Each case gets a fresh machine, a collector whose address reaches the programs through
// QUIBEX_COLLECTOR_URL, a log path in QUIBEX_SHELL_OPEN_LOG, and a package server that offers the
// sample package as product "355".
class UnattendedReports : public quibex::test::FreshMachine {
protected:
    void SetUp() override {
        FreshMachine::SetUp();
        // The ASSERT in SetUp ends the case before any program runs when the collector cannot
        // listen.
        ASSERT_GT(collector_.Start(), 0);
        setEnv("QUIBEX_COLLECTOR_URL", collector_.UploadUrl());
        setEnv("QUIBEX_SHELL_OPEN_LOG", (sysroot() / "shell-open.log").string());
        const auto root = sysroot() / "server";
        std::filesystem::create_directories(root);
        std::filesystem::copy_file(BuiltProgram("tools/sample-package/QuibexSetup.exe"),
                                   root / "QuibexSetup.exe");
        server_ = std::make_unique<quibex::tools::PackageServer>(root);
        server_->addProduct("355", "QuibexSetup.exe");
        server_->start();
    }
    // The package server and collector are stopped before the base fixture tears the machine down,
    // in the reverse order of SetUp.
    void TearDown() override {
        server_->stop();
        collector_.Stop();
        FreshMachine::TearDown();
    }

    // Every run is unattended with download type 3 and gets 120 seconds. The product URL is
    // appended last so that it only acts as the default address.
    ProcessResult Setup(std::vector<std::string> extra = {}) {
        // The first occurrence of an option wins: a test's own address goes first.
        std::vector<std::string> argv = {BuiltProgram("app/quibex-setup"), "-unattended=true",
                                         "-downloadtype=3"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back("-downloadurl=" + server_->productUrl("355"));
        return RunProcess(argv, {}, 120s);
    }

    // Only KtEventTask records are kept, in the order the collector stored them, so the names
    // taken from them can be compared as a sequence.
    std::vector<Json::Value> Tasks() const {
        std::vector<Json::Value> tasks;
        for (const auto& stored : collector_.Records()) {
            Json::Value record = ParseLenientJson(stored.text);
            if (record["event"].asString() == "KtEventTask")
                tasks.push_back(record);
        }
        return tasks;
    }

    // Names are index-aligned with the tasks passed in, so names[i] belongs to tasks[i].
    static std::vector<std::string> Names(const std::vector<Json::Value>& tasks) {
        std::vector<std::string> names;
        for (const auto& t : tasks)
            names.push_back(t["properties"]["kt_task_name"].asString());
        return names;
    }

    // Whether the tracker's storage root KTLocal exists anywhere on the machine.
    bool TrackerFolderExists() const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sysroot())) {
            if (entry.is_directory() && entry.path().filename() == "KTLocal")
                return true;
        }
        return false;
    }

    // Names of the files in the tracker's storage folders, KTLocal's subfolders.
    std::set<std::string> AnalyticsFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sysroot())) {
            if (entry.is_regular_file() &&
                entry.path().parent_path().parent_path().filename() == "KTLocal")
                names.insert(entry.path().filename().string());
        }
        return names;
    }

    // A file of the tracker's storage folder, or "" when there is none.
    std::string ReadTrackerFile(const std::string& name) const {
        // The first file with that name anywhere under the machine root is returned. An empty
        // string stands both for a missing file and for an empty one.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sysroot())) {
            if (entry.is_regular_file() && entry.path().filename() == name)
                return readFile(entry.path());
        }
        return "";
    }

    Collector collector_;
    std::unique_ptr<quibex::tools::PackageServer> server_;
};

// A full installation must send exactly these four tasks in this order. Every task carries the A/B
// group "IN" and the same tracker properties.
TEST_F(UnattendedReports, SuccessfulRunDeliversItsTasksInOrderAtExit) {
    const ProcessResult result = Setup();
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
    const auto tasks = Tasks();
    ASSERT_EQ(Names(tasks),
              (std::vector<std::string>{"下载器启动", "开始下载大包", "大包下载完毕", "安装成功"}));
    for (const auto& task : tasks) {
        const Json::Value& p = task["properties"];
        EXPECT_EQ(p["ktc_ab"].asString(), "IN");
        EXPECT_TRUE(p["$is_first_time"].asBool());
        EXPECT_EQ(p["kt_task_result"].asString(), "Success");
        EXPECT_EQ(p["kt_app_id"].asString(), "Quibex.downloader");
        EXPECT_EQ(p["kt_app_store"].asString(), "quibex-setup");
        EXPECT_EQ(p["kt_dlapp_id"].asString(), "Quibex");
        EXPECT_EQ(p["$app_version"].asString(), "1.7.9");
        EXPECT_EQ(p["kt_sdk"].asString(), "WindowsCPP");
        EXPECT_TRUE(p.isMember("kt_task_elapsed"));
    }
    // The elapsed time of 安装成功 may not be smaller than that of 大包下载完毕, the task before it.
    EXPECT_GE(tasks[2]["properties"]["kt_task_elapsed"].asDouble(), 0.0);
    EXPECT_GE(tasks[3]["properties"]["kt_task_elapsed"].asDouble(),
              tasks[2]["properties"]["kt_task_elapsed"].asDouble());
}

// Download type 1 is used with a URL the package server answers with 404, so the length query
// fails and the program must exit with status 1.
TEST_F(UnattendedReports, FailedDownloadReportsItsReason) {
    // The single-stream downloader asks the transfer client for the file's length first.
    const ProcessResult result =
        RunProcess({BuiltProgram("app/quibex-setup"), "-unattended=true", "-downloadtype=1",
                    "-downloadurl=" + server_->url("/software/404")},
                   {}, 120s);
    ASSERT_EQ(result.exitStatus, 1) << result.out << result.err;
    std::vector<std::string> reasons;
    for (const auto& task : Tasks()) {
        if (task["properties"]["kt_task_name"].asString() == "下载失败原因") {
            reasons.push_back(task["properties"]["kt_reason"].asString());
        }
    }
    // The transfer client's file-length report, then the download failure with the machine's facts.
    const std::regex kFailureWithFacts(
        "1\\.code=-?[0-9]+；2\\.msg=.*；3\\.缓存磁盘容量=[0-9]+\\.[0-9]{2}G；"
        "4\\.缓存读写权限=(可读|无权限)；5\\.服务器连接状态code=-?[0-9]+");
    // The file-length reason must appear with the server's status 404 exactly as produced by
    // FileLengthFailureReason.
    EXPECT_NE(std::find(reasons.begin(), reasons.end(), "1.获取文件大小的状态码为=404；"),
              reasons.end())
        << ::testing::PrintToString(reasons);
    EXPECT_TRUE(std::any_of(reasons.begin(), reasons.end(), [&](const std::string& r) {
        return std::regex_match(r, kFailureWithFacts);
    })) << ::testing::PrintToString(reasons);
}

TEST_F(UnattendedReports, SegmentationFaultDuringTheDownloadIsReportedAsACrash) {
    // The body stalls after its first bytes, so the download is surely running.
    std::string error;
    // The GET body stalls for 60 seconds after 65536 bytes, which keeps the program inside its
    // download until the signal arrives.
    auto rule =
        quibex::tools::ParseFaultRule("method=GET&stall_after=65536&stall_seconds=60", &error);
    ASSERT_TRUE(rule) << error;
    server_->addFault(*rule);
    quibex::test::BackgroundProcess setup({BuiltProgram("app/quibex-setup"), "-unattended=true",
                                           "-downloadtype=1",
                                           "-downloadurl=" + server_->productUrl("355")});
    // The signal is sent only after the program has printed "event 1001", and at most 60 seconds
    // are waited for that.
    ASSERT_TRUE(setup.waitForOutput("event 1001", 60s)) << setup.output();
    setup.kill(SIGSEGV);
    EXPECT_EQ(setup.wait(30s), -1) << "the crash ends the process by its signal";

    // What the crash could not send waits in the data file for the next start.
    server_->clearFaults();
    const ProcessResult next = Setup();
    ASSERT_EQ(next.exitStatus, 0) << next.out << next.err;
    const auto names = Names(Tasks());
    // The size is checked first, because the first three names are sliced below.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"下载器启动", "开始下载大包", "崩溃退出"}));
    // Both runs are counted, so exactly one AppCrashed record with reason 崩溃 means the crash was
    // sent once, at the next start.
    int crashes = 0;
    for (const auto& stored : collector_.Records()) {
        const Json::Value record = ParseLenientJson(stored.text);
        if (record["event"].asString() == "AppCrashed") {
            ++crashes;
            EXPECT_EQ(record["properties"]["app_crashed_reason"].asString(), "崩溃");
        }
    }
    EXPECT_EQ(crashes, 1);
}

// The first uploads of a run go out on threads of their own; the program
// releases libcurl only after each of them has ended.
TEST_F(UnattendedReports, LibcurlIsReleasedAfterEveryUploadThread) {
    // The remaining fault fields are left as given. Only the late answer to the first upload
    // matters here: it keeps an upload thread running toward the end of the run.
    collector_.SetFaults({200, 1500, false, 1});  // the first upload is answered late
    const auto debug = sysroot() / "debug-output.log";
    setEnv("QUIBEX_DEBUG_OUTPUT", debug.string());
    const ProcessResult result = Setup();
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;

    std::vector<std::string> lines;
    std::istringstream text(readFile(debug));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    const auto has = [](const std::string& line, const char* part) {
        return line.find(part) != std::string::npos;
    };
    size_t started = 0;
    size_t ended = 0;
    size_t lastEnded = 0;
    size_t released = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (has(lines[i], "[Usage] Sending messages asynchronously")) {
            ++started;
        }
        if (has(lines[i], "[Usage] Asynchronous sending ended")) {
            ++ended;
            lastEnded = i;
        }
        if (has(lines[i], "transfer library released")) {
            released = i;
        }
    }
    ASSERT_GT(started, 0u) << "the first upload of a process goes out on a thread of its own";
    EXPECT_EQ(ended, started) << "every upload thread ended before the program did";
    ASSERT_LT(released, lines.size()) << "libcurl was released";
    EXPECT_LT(lastEnded, released) << "the last upload thread ended before libcurl was released";
}

TEST_F(UnattendedReports, AnalyticsOffOnTheCommandLineSendsNothing) {
    // The extra option lands before the default URL, so the program sees it as given.
    const ProcessResult result = Setup({"-isenableappanalytics=false"});
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_TRUE(collector_.Uploads().empty());
    const auto files = AnalyticsFiles();
    // The tracker's configuration file exists because the tracker starts before the command line
    // switches analytics off.
    EXPECT_EQ(files.count("Quibex.downloader_KTSConfigure.ini"), 1u)
        << "the tracker started before the command line turned analytics off";
    const std::string kept = ReadTrackerFile("KtUsageRecords.dat");
    EXPECT_EQ(kept, "") << "the reports recorded nothing, so nothing waits for a later upload";
}

TEST_F(UnattendedReports, AnalyticsOffInTheSettingsFileCreatesNoFileAndMakesNoRequest) {
    // A folder of its own: the settings file beside the program concerns this case only.
    const auto folder = sysroot() / "setup";
    std::filesystem::create_directories(folder);
    const auto program = folder / "quibex-setup";
    std::filesystem::copy_file(BuiltProgram("app/quibex-setup"), program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    writeFile(folder / "KeltoInstallerConfig.ini", "[Install]\r\nIsEnableAppAnalytics=false\r\n");

    const ProcessResult result =
        RunProcess({program.string(), "-unattended=true", "-downloadtype=3",
                    "-downloadurl=" + server_->productUrl("355")},
                   {}, 120s);
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_FALSE(TrackerFolderExists()) << "no analytics file may be created";
    EXPECT_TRUE(collector_.Uploads().empty());
    // Besides no uploads, the collector must not receive location requests either.
    EXPECT_TRUE(collector_.LocationRequests().empty());
}

}  // namespace
