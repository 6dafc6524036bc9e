// The whole pipeline against a real package server: uninstall, download,
// install, with the events in their order and the package cleaned up.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "EventLog.h"
#include "ProcessRunner.h"
#include "SampleMachine.h"
#include "install/CDownloadInstaller.h"
#include "install/InstallEvents.h"
#include "package_server/PackageServer.h"
#include "platform/Text.h"
#include "settings/InstallerSettings.h"
#include "utils/Folders.h"

namespace quibex::test {
namespace {

constexpr wchar_t kFolder[] = L"C:\\Apps\\Quibex";
constexpr wchar_t kPackageName[] = L"\\__Package_Quibex.exe";

// The transfer library is set up once per process, as the entry point does.
const bool kCurlReady = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;

const std::vector<int> kEndOfPipeline = {DL_CODE_FAIL, IST_CODE_SUCCESS, IST_CODE_FAIL,
                                         UNIST_CODE_FAIL, UNIST_CODE_ERROR};

// Position of the first event with `code`; the number of events when there is none.
size_t IndexOf(const std::vector<PipelineEvent>& events, int code) {
    auto it = std::find_if(events.begin(), events.end(),
                           [code](const PipelineEvent& e) { return e.code == code; });
    return static_cast<size_t>(it - events.begin());
}

class Pipeline : public SampleMachine {
protected:
    void SetUp() override {
        SampleMachine::SetUp();
        ASSERT_TRUE(kCurlReady);
        auto root = sysroot() / "server";
        std::filesystem::create_directories(root);
        std::filesystem::copy_file(BuiltPackage(), root / "QuibexSetup.exe");
        server = std::make_unique<tools::PackageServer>(root);
        server->addProduct("355", "QuibexSetup.exe");
        server->start();
        url = platform::MultiByteToWide(server->productUrl("355"), platform::kCodePageUtf8);
        pipeline =
            std::make_unique<CDownloadInstaller>(log.callback(), L"", L"", L"", true, true, true);
    }

    void TearDown() override {
        pipeline.reset();  // waits for the stages' workers
        server->stop();
        SampleMachine::TearDown();
    }

    void start(const std::wstring& earlierUninstaller = L"") {
        pipeline->SetOptions(url, earlierUninstaller, kFolder, true, true, false, true, L"");
        pipeline->Start();
    }

    void runToTheEnd(const std::wstring& earlierUninstaller = L"") {
        start(earlierUninstaller);
        ASSERT_TRUE(log.waitFor(kEndOfPipeline)) << Describe(log.events());
    }

    // Ends the pipeline's workers, so that the log is complete.
    void finish() { pipeline.reset(); }

    std::filesystem::path package() const { return Host(std::wstring(kFolder) + kPackageName); }

    EventLog log;
    std::unique_ptr<tools::PackageServer> server;
    std::wstring url;
    std::unique_ptr<CDownloadInstaller> pipeline;
};

TEST_F(Pipeline, DownloadsAndInstallsWhenNothingWasInstalledBefore) {
    runToTheEnd();
    finish();
    auto events = log.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().code, DL_CODE_START);
    EXPECT_LT(IndexOf(events, DL_CODE_SUCCESS), IndexOf(events, IST_CODE_START));
    EXPECT_EQ(events[IndexOf(events, IST_CODE_START) + 1].code, IST_CODE_PROGRESS);
    EXPECT_EQ(events.back().code, IST_CODE_SUCCESS) << Describe(events);
    EXPECT_EQ(log.count(DL_CODE_FAIL) + log.count(IST_CODE_FAIL), 0u);
    EXPECT_EQ(log.count(UNIST_CODE_PROGRESS), 0u);
    EXPECT_FALSE(std::filesystem::exists(package())) << "the package is gone after success";
    EXPECT_TRUE(std::filesystem::exists(Host(kFolder) / "Quibex.exe"));
}

TEST_F(Pipeline, RemovesTheEarlierInstallationFirst) {
    InstallDirectly(kFolder);
    writeFile(Host(kFolder) / "left-by-1.6.txt", "old");
    std::string manifest = readFile(Host(kFolder) / "Quibex.files");
    writeFile(Host(kFolder) / "Quibex.files", manifest + "left-by-1.6.txt\n");

    runToTheEnd(std::wstring(kFolder) + L"\\uninst.exe");
    finish();
    auto events = log.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().code, UNIST_CODE_PROGRESS);
    EXPECT_LT(IndexOf(events, UNIST_CODE_SUCCESS), IndexOf(events, DL_CODE_START));
    EXPECT_EQ(events[IndexOf(events, UNIST_CODE_SUCCESS) + 1].code, DL_CODE_START);
    EXPECT_LT(IndexOf(events, DL_CODE_SUCCESS), IndexOf(events, IST_CODE_START));
    EXPECT_EQ(events.back().code, IST_CODE_SUCCESS) << Describe(events);
    EXPECT_FALSE(std::filesystem::exists(Host(kFolder) / "left-by-1.6.txt"))
        << "the earlier installation's uninstaller ran";
    EXPECT_TRUE(std::filesystem::exists(Host(CDownloadInstaller::UninstallerCopyPath())))
        << "it ran as a copy in the private temporary folder";
    EXPECT_EQ(Host(CDownloadInstaller::UninstallerCopyPath()).filename(), "Quibex_un_asa.exe");
}

TEST_F(Pipeline, AnEarlierUninstallerThatIsGoneIsSkipped) {
    runToTheEnd(std::wstring(kFolder) + L"\\uninst.exe");
    auto events = log.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().code, DL_CODE_START);
    EXPECT_EQ(events.back().code, IST_CODE_SUCCESS);
}

TEST_F(Pipeline, AnUninstallerWithoutAVerdictLetsTheDownloadBegin) {
    InstallDirectly(kFolder);
    setEnv("QUIBEX_SAMPLE_UNINSTALL_FAULT", "noverdict");
    runToTheEnd(std::wstring(kFolder) + L"\\uninst.exe");
    auto events = log.events();
    size_t removed = IndexOf(events, UNIST_CODE_SUCCESS);
    ASSERT_LT(removed + 1, events.size()) << Describe(events);
    EXPECT_EQ(events[removed].value, 1.0);
    EXPECT_EQ(events[removed + 1].code, DL_CODE_START);
    EXPECT_EQ(events.back().code, IST_CODE_SUCCESS);
}

TEST_F(Pipeline, AFailedUninstallationEndsThePipeline) {
    InstallDirectly(kFolder);
    setEnv("QUIBEX_SAMPLE_UNINSTALL_FAULT", "error");
    runToTheEnd(std::wstring(kFolder) + L"\\uninst.exe");
    finish();
    EXPECT_EQ(log.events().back().code, UNIST_CODE_ERROR) << Describe(log.events());
    EXPECT_EQ(log.count(DL_CODE_START), 0u) << "no download after a failed removal";
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(Pipeline, ThePackageIsGoneAfterAFailedInstallationToo) {
    InstallerSettings::Instance().InstCmd = L"-fault=fail";
    runToTheEnd();
    finish();
    EXPECT_EQ(log.events().back().code, IST_CODE_FAIL);
    EXPECT_FALSE(std::filesystem::exists(package()));
}

TEST_F(Pipeline, ASecondStartAfterADownloadFailureReusesTheDownloader) {
    tools::FaultRule refuse;
    refuse.method = "GET";
    refuse.fault.status = 500;
    server->addFault(refuse);
    runToTheEnd();
    ASSERT_EQ(log.events().back().code, DL_CODE_FAIL) << Describe(log.events());
    EXPECT_FALSE(std::filesystem::exists(package())) << "a failed download leaves no package";

    server->clearFaults();
    server->clearRequests();
    size_t before = log.events().size();
    pipeline->Start();
    ASSERT_TRUE(log.waitFor({IST_CODE_SUCCESS, IST_CODE_FAIL}));
    finish();
    auto events = log.events();
    EXPECT_EQ(events[before].code, DL_CODE_START);
    EXPECT_EQ(events.back().code, IST_CODE_SUCCESS) << Describe(events);
    for (const auto& request : server->requests()) {
        EXPECT_NE(request.path, "/software/355")
            << "the same downloader knows the real address already";
    }
}

TEST_F(Pipeline, UnderInsNewStartWaitsForTheRunningProductToClose) {
    InstallDirectly(kFolder);
    InstallerSettings::Instance().InsNew = true;
    Place(BuiltProduct(), L"C:\\Elsewhere\\Quibex.exe");
    BackgroundProcess product({Host(L"C:\\Elsewhere\\Quibex.exe").string()});
    auto trace = Host(L"C:\\Elsewhere\\Quibex.trace");
    for (int i = 0; i < 200 && !std::filesystem::exists(trace); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(std::filesystem::exists(trace)) << "the product did not start";

    std::atomic<bool> returned{false};
    std::thread window([&] {
        start(std::wstring(kFolder) + L"\\uninst.exe");
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_FALSE(returned) << "Start returned while Quibex.exe still runs";
    EXPECT_TRUE(log.events().empty()) << "nothing may begin while the product runs";
    product.kill(SIGTERM);
    EXPECT_EQ(product.wait(), 0);
    window.join();
    EXPECT_TRUE(returned);
    ASSERT_TRUE(log.waitFor(kEndOfPipeline));
    EXPECT_EQ(log.events().front().code, UNIST_CODE_PROGRESS);
    EXPECT_EQ(log.events().back().code, IST_CODE_SUCCESS);
}

struct DownloaderCase {
    int downloadType;
    const wchar_t* method;  // the text of the download success event
    bool ranges;            // the multi-part downloader fetches byte ranges
};

class DownloaderChoice : public Pipeline, public ::testing::WithParamInterface<DownloaderCase> {};

TEST_P(DownloaderChoice, FollowsTheDownloadType) {
    InstallerSettings::Instance().DownloadType = GetParam().downloadType;
    runToTheEnd();
    finish();
    ASSERT_EQ(log.events().back().code, IST_CODE_SUCCESS) << Describe(log.events());
    EXPECT_EQ(log.first(DL_CODE_SUCCESS).text, GetParam().method);
    bool ranged = false;
    for (const auto& request : server->requests()) {
        ranged = ranged || (request.method == "GET" && !request.range.empty());
    }
    EXPECT_EQ(ranged, GetParam().ranges);
}

INSTANTIATE_TEST_SUITE_P(Table, DownloaderChoice,
                         ::testing::Values(DownloaderCase{0, L"LibCurl", false},
                                           DownloaderCase{1, L"LibCurl", false},
                                           DownloaderCase{4, L"LibCurl", false},
                                           DownloaderCase{2, L"URLDownloadToFile", false},
                                           DownloaderCase{3, L"LibCurl", true}));

}  // namespace
}  // namespace quibex::test
