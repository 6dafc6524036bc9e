// The whole pipeline against a real package server: uninstall, download,
// install, with the events in their order and the package cleaned up.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "EventRecorder.h"
#include "ProcessRunner.h"
#include "SampleMachine.h"
#include "app/settings/InstallerSettings.h"
#include "install/CDownloadInstaller.h"
#include "install/InstallEvents.h"
#include "package_server/PackageServer.h"
#include "platform/PrivateFolder.h"
#include "platform/Text.h"
#include "utils/Folders.h"

namespace quibex::test {
namespace {

// The Windows folder that most cases install into; Host() maps it to the real path on this
// machine, and package() appends kPackageName to it.
constexpr wchar_t kFolder[] = L"C:\\Apps\\Quibex";
// Starts with a backslash because it is appended directly to a folder such as kFolder; the result
// is where the downloaded package lies until the pipeline deletes it.
constexpr wchar_t kPackageName[] = L"\\__Package_Quibex.exe";

// The transfer library is set up once per process, as the entry point does.
const bool kCurlReady = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;

// Codes after which the pipeline starts nothing more. DL_CODE_SUCCESS and UNIST_CODE_SUCCESS are
// left out because an installation or a download still follows them.
const std::vector<int> kEndOfPipeline = {DL_CODE_FAIL, IST_CODE_SUCCESS, IST_CODE_FAIL,
                                         UNIST_CODE_FAIL, UNIST_CODE_ERROR};

// Position of the first event with `code`; the number of events when there is none.
size_t IndexOf(const std::vector<RecordedEvent>& events, int code) {
    // When `code` is absent, find_if yields end(), so the index equals events.size(). EXPECT_LT
    // between two indexes therefore treats a missing event as coming after every present one.
    auto it = std::find_if(events.begin(), events.end(),
                           [code](const RecordedEvent& e) { return e.code == code; });
    return static_cast<size_t>(it - events.begin());
}

// The codes of `events` as one line, "5002 5003 1001 ...".
std::string CodeLine(const std::vector<RecordedEvent>& events) {
    std::string line;
    for (const auto& event : events) {
        // A space is added only once the line already holds a code, so there is no leading
        // separator; for example, codes 5002 and 5003 give "5002 5003".
        line += (line.empty() ? "" : " ") + std::to_string(event.code);
    }
    return line;
}

// A whole run: the download, then the child installer's start, its progress
// and facts in any number, and its verdict last.
const char kDownloadAndInstall[] = "1001( 1002)* 1003 2001 2002( (2002|300[0-9]))* 2003";

// A package server on this machine serves the built sample package as product "355". A
// CDownloadInstaller reports every event to `log`, and the orchestrator writes its debug lines to
// `debugOutput`, which handled() polls.
class Pipeline : public SampleMachine {
protected:
    // The order matters: the base SetUp provides sysroot(), the server must be running before
    // productUrl() is asked for, and the URL must exist before start() passes it to SetOptions.
    void SetUp() override {
        SampleMachine::SetUp();
        // If the transfer library's global setup failed, this stops the case before any server or
        // download is created.
        ASSERT_TRUE(kCurlReady);
        auto root = sysroot() / "server";
        std::filesystem::create_directories(root);
        // The package is served under the name registered for product "355" on the next line.
        std::filesystem::copy_file(BuiltPackage(), root / "QuibexSetup.exe");
        server = std::make_unique<tools::PackageServer>(root);
        server->addProduct("355", "QuibexSetup.exe");
        server->start();
        // productUrl() gives narrow UTF-8 text, but SetOptions takes a wide string, so it is
        // converted with the UTF-8 code page.
        url = platform::MultiByteToWide(server->productUrl("355"), platform::kCodePageUtf8);
        // One orchestrator is made per case; cases that start twice reuse this object, either with
        // fresh options or with the ones it already holds.
        pipeline =
            std::make_unique<CDownloadInstaller>(log.callback(), L"", L"", L"", true, true, true);
        debugOutput = sysroot() / "debug-output.log";
        // handled() and the uninstaller-copy check read this file, so the variable points it into
        // the case's own sysroot.
        setEnv("QUIBEX_DEBUG_OUTPUT", debugOutput.string());
    }

    void TearDown() override {
        // This runs before server->stop(), so any worker still fetching finishes while the server
        // can still answer.
        pipeline.reset();  // waits for the stages' workers
        server->stop();
        SampleMachine::TearDown();
    }

    // An empty `earlierUninstaller` means no removal stage: without an installation the first
    // event is DL_CODE_START. Start() returns without waiting for the stages.
    void start(const std::wstring& earlierUninstaller = L"") {
        pipeline->SetOptions(url, earlierUninstaller, kFolder, true, true, false, true, L"");
        pipeline->Start();
    }

    void runToTheEnd(const std::wstring& earlierUninstaller = L"") {
        start(earlierUninstaller);
        // If waitFor returns false, the case stops and prints the events recorded so far.
        ASSERT_TRUE(log.waitFor(kEndOfPipeline)) << Describe(log.events());
    }

    // Ends the pipeline's workers, so that the log is complete.
    void finish() { pipeline.reset(); }

    // Waits until the orchestrator has logged `line` (after its own handling
    // of the event the window saw first); false when it never did.
    bool handled(const std::string& line) {
        // At most 1800 polls, 50 ms apart, which is about 90 seconds. The whole file is read again
        // each time because the orchestrator keeps appending to it.
        for (int i = 0; i < 1800; ++i) {
            // The file may not exist until the orchestrator writes its first line, so a missing
            // file counts as empty text.
            std::string text = std::filesystem::exists(debugOutput) ? readFile(debugOutput) : "";
            if (text.find(line) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // The path of the package that a download into kFolder leaves behind, as a host path.
    std::filesystem::path package() const { return Host(std::wstring(kFolder) + kPackageName); }

    // Collects, in order, every event the pipeline sends through log.callback().
    EventRecorder log;
    std::unique_ptr<tools::PackageServer> server;
    std::wstring url;
    std::unique_ptr<CDownloadInstaller> pipeline;
    std::filesystem::path debugOutput;
};

TEST_F(Pipeline, DownloadsAndInstallsWhenNothingWasInstalledBefore) {
    runToTheEnd();
    finish();
    auto events = log.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().code, DL_CODE_START);
    EXPECT_LT(IndexOf(events, DL_CODE_SUCCESS), IndexOf(events, IST_CODE_START));
    // The event directly after the child installer starts must be a progress event; nothing may
    // come between them.
    EXPECT_EQ(events[IndexOf(events, IST_CODE_START) + 1].code, IST_CODE_PROGRESS);
    EXPECT_EQ(events.back().code, IST_CODE_SUCCESS) << Describe(events);
    // The sum of both counts is zero only if there was no failure of either kind.
    EXPECT_EQ(log.count(DL_CODE_FAIL) + log.count(IST_CODE_FAIL), 0u);
    // With no earlier uninstaller given, the removal stage must not report at all.
    EXPECT_EQ(log.count(UNIST_CODE_PROGRESS), 0u);
    EXPECT_FALSE(std::filesystem::exists(package())) << "the package is gone after success";
    EXPECT_TRUE(std::filesystem::exists(Host(kFolder) / "Quibex.exe"));
}

TEST_F(Pipeline, RemovesTheEarlierInstallationFirst) {
    // The appended line names a file that the earlier installation's manifest did not list. If it
    // is gone at the end, the removal stage deleted it.
    InstallDirectly(kFolder);
    writeFile(Host(kFolder) / "left-by-1.6.txt", "old");
    std::string manifest = readFile(Host(kFolder) / "Quibex.files");
    writeFile(Host(kFolder) / "Quibex.files", manifest + "left-by-1.6.txt\n");

    runToTheEnd(std::wstring(kFolder) + L"\\uninst.exe");
    finish();
    auto events = log.events();
    ASSERT_FALSE(events.empty());
    // Removal comes first, so its progress is the very first event of the run.
    EXPECT_EQ(events.front().code, UNIST_CODE_PROGRESS);
    EXPECT_LT(IndexOf(events, UNIST_CODE_SUCCESS), IndexOf(events, DL_CODE_START));
    // The download must begin immediately after the removal verdict, with no event in between.
    EXPECT_EQ(events[IndexOf(events, UNIST_CODE_SUCCESS) + 1].code, DL_CODE_START);
    EXPECT_LT(IndexOf(events, DL_CODE_SUCCESS), IndexOf(events, IST_CODE_START));
    EXPECT_EQ(events.back().code, IST_CODE_SUCCESS) << Describe(events);
    EXPECT_FALSE(std::filesystem::exists(Host(kFolder) / "left-by-1.6.txt"))
        << "the earlier installation's uninstaller ran";
    // UninstallerCopyPath() is wide and the debug output is UTF-8 text, so the path is converted
    // before it is searched for.
    const std::string copy = platform::WideToMultiByte(CDownloadInstaller::UninstallerCopyPath(),
                                                       platform::kCodePageUtf8);
    EXPECT_NE(readFile(debugOutput).find("uninstaller copied to " + copy), std::string::npos)
        << "it ran as a copy in the private temporary folder: " << readFile(debugOutput);
    EXPECT_EQ(Host(CDownloadInstaller::UninstallerCopyPath()).filename(), "Quibex_un_asa.exe");
    // The folder that holds the copy must be a private directory.
    EXPECT_TRUE(platform::IsPrivateDirectory(Utils::GetTempDir()));
    EXPECT_FALSE(std::filesystem::exists(Host(CDownloadInstaller::UninstallerCopyPath())))
        << "the copy is deleted after use";
}

struct EventOrderCase {
    const char* what;
    bool earlierInstallation;
    std::string order;  // the codes of the whole run, as a regular expression
};

class EventOrder : public Pipeline, public ::testing::WithParamInterface<EventOrderCase> {};

// This is the same run as the cases above, checked against the whole sequence of codes at once
// instead of single positions.
TEST_P(EventOrder, FollowsTheStagesOneAfterAnother) {
    std::wstring earlier;
    if (GetParam().earlierInstallation) {
        InstallDirectly(kFolder);
        earlier = std::wstring(kFolder) + L"\\uninst.exe";
    }
    runToTheEnd(earlier);
    finish();
    // regex_match needs the whole line to match, so an extra or a missing code at either end also
    // fails the case.
    std::string codes = CodeLine(log.events());
    EXPECT_TRUE(std::regex_match(codes, std::regex(GetParam().order)))
        << GetParam().what << ": " << codes;
}

// The second row expects a run of one repeated code, then one other code, ahead of the same
// download-and-install sequence as the first row.
INSTANTIATE_TEST_SUITE_P(
    Table, EventOrder,
    ::testing::Values(EventOrderCase{"nothing installed before", false, kDownloadAndInstall},
                      EventOrderCase{"an earlier installation", true,
                                     std::string("5002( 5002)* 5003 ") + kDownloadAndInstall}));

// Each row names a fault the sample uninstaller shows (through QUIBEX_SAMPLE_UNINSTALL_FAULT) and
// what the pipeline must make of it.
struct LateVerdictCase {
    const char* fault;    // how the earlier installation's uninstaller misbehaves
    int firstVerdict;     // the verdict that counts
    size_t mostVerdicts;  // verdicts the window can see
    size_t downloads;     // download runs that follow
};

class LateUninstallerVerdict : public Pipeline,
                               public ::testing::WithParamInterface<LateVerdictCase> {};

// The uninstaller misbehaves after its first verdict. The pipeline must act on that first verdict
// only, with at most one download and never a failed one.
TEST_P(LateUninstallerVerdict, NeverStartsASecondOrAnUnwantedDownload) {
    InstallDirectly(kFolder);
    setEnv("QUIBEX_SAMPLE_UNINSTALL_FAULT", GetParam().fault);
    runToTheEnd(std::wstring(kFolder) + L"\\uninst.exe");
    finish();  // the uninstaller's run reads on until its child has ended
    auto events = log.events();
    // All three kinds of removal verdict are counted together.
    size_t verdicts =
        log.count(UNIST_CODE_SUCCESS) + log.count(UNIST_CODE_ERROR) + log.count(UNIST_CODE_FAIL);
    // A second verdict in the same piece of output as the first still
    // reaches the window; in a later piece it is read and dropped.
    EXPECT_GE(verdicts, 1u) << Describe(events);
    EXPECT_LE(verdicts, GetParam().mostVerdicts) << Describe(events);
    // Absent codes have the index events.size(), so the minimum is the earliest verdict present.
    // The ASSERT on the next line catches a run with no verdict at all.
    size_t first = std::min({IndexOf(events, UNIST_CODE_SUCCESS), IndexOf(events, UNIST_CODE_ERROR),
                             IndexOf(events, UNIST_CODE_FAIL)});
    ASSERT_LT(first, events.size());
    EXPECT_EQ(events[first].code, GetParam().firstVerdict);
    // In the "twice" row the two success verdicts must still give exactly one download and one
    // installation; in the "recant" row there must be none.
    EXPECT_EQ(log.count(DL_CODE_START), GetParam().downloads) << Describe(events);
    EXPECT_EQ(log.count(IST_CODE_START), GetParam().downloads) << Describe(events);
    EXPECT_EQ(log.count(DL_CODE_FAIL), 0u) << Describe(events);
}

// "twice" reports success twice; "recant" takes its success back with an error, so
// UNIST_CODE_ERROR decides and no download follows.
INSTANTIATE_TEST_SUITE_P(Table, LateUninstallerVerdict,
                         ::testing::Values(LateVerdictCase{"twice", UNIST_CODE_SUCCESS, 2, 1},
                                           LateVerdictCase{"recant", UNIST_CODE_ERROR, 2, 0}));

TEST_F(Pipeline, AnUninstallerThatCannotBeCopiedEndsThePipeline) {
    InstallDirectly(kFolder);
    // A folder where the private copy belongs: nothing can be copied there.
    std::filesystem::create_directories(Host(CDownloadInstaller::UninstallerCopyPath()));
    runToTheEnd(std::wstring(kFolder) + L"\\uninst.exe");
    finish();
    // When the copy fails, UNIST_CODE_FAIL is the last event, no download starts, and the old
    // Quibex.exe stays.
    EXPECT_EQ(log.events().back().code, UNIST_CODE_FAIL) << Describe(log.events());
    EXPECT_EQ(log.count(DL_CODE_START), 0u);
    EXPECT_TRUE(std::filesystem::exists(Host(kFolder) / "Quibex.exe"))
        << "the earlier installation is still there";
}

// A first attempt into firstFolder fails because every GET gets status 500. A second attempt into
// kFolder must succeed and also delete any package the first folder was left with.
TEST_F(Pipeline, APackageLeftInAnEarlierAttemptsFolderIsGoneAfterSuccess) {
    tools::FaultRule refuse;
    refuse.method = "GET";
    refuse.fault.status = 500;
    server->addFault(refuse);
    const std::wstring firstFolder = L"C:\\First\\Quibex";
    pipeline->SetOptions(url, L"", firstFolder, true, true, false, true, L"");
    pipeline->Start();
    ASSERT_TRUE(log.waitFor(kEndOfPipeline));
    ASSERT_EQ(log.events().back().code, DL_CODE_FAIL) << Describe(log.events());
    // Starting again before the orchestrator has logged its own handling of the failure could
    // overlap with that handling, so the case waits for the log line first.
    ASSERT_TRUE(handled("DL_CODE_FAIL")) << "the failed run cleans up before a new one";

    server->clearFaults();
    start();  // into another folder: a downloader and an installer made for it
    // This waits only for the install verdicts, because the log already holds the first run's
    // DL_CODE_FAIL, which is one of kEndOfPipeline's codes.
    ASSERT_TRUE(log.waitFor({IST_CODE_SUCCESS, IST_CODE_FAIL}));
    finish();
    EXPECT_EQ(log.events().back().code, IST_CODE_SUCCESS) << Describe(log.events());
    EXPECT_TRUE(std::filesystem::exists(Host(kFolder) / "Quibex.exe"));
    EXPECT_FALSE(std::filesystem::exists(package()));
    EXPECT_FALSE(std::filesystem::exists(Host(firstFolder + kPackageName)))
        << "the package of the first attempt's folder is remembered and deleted";
}

// An uninstaller path is given but nothing was installed, so no uninst.exe exists there. The
// removal stage must then give no events, and the download comes first.
TEST_F(Pipeline, AnEarlierUninstallerThatIsGoneIsSkipped) {
    runToTheEnd(std::wstring(kFolder) + L"\\uninst.exe");
    auto events = log.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().code, DL_CODE_START);
    EXPECT_EQ(events.back().code, IST_CODE_SUCCESS);
}

// With the "noverdict" fault the uninstaller ends without a verdict. The pipeline records a
// UNIST_CODE_SUCCESS of value 1.0 and goes straight on to the download.
TEST_F(Pipeline, AnUninstallerWithoutAVerdictLetsTheDownloadBegin) {
    InstallDirectly(kFolder);
    setEnv("QUIBEX_SAMPLE_UNINSTALL_FAULT", "noverdict");
    runToTheEnd(std::wstring(kFolder) + L"\\uninst.exe");
    auto events = log.events();
    size_t removed = IndexOf(events, UNIST_CODE_SUCCESS);
    ASSERT_LT(removed + 1, events.size()) << Describe(events);
    // This is an exact comparison; 1.0 is represented exactly, so no tolerance is needed.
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
    // Nothing was ever requested from the server, not even the product address.
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(Pipeline, ThePackageIsGoneAfterAFailedInstallationToo) {
    // The child installer gets this command and fails on purpose; the package must still be
    // deleted.
    InstallerSettings::Instance().InstCmd = L"-fault=fail";
    runToTheEnd();
    finish();
    EXPECT_EQ(log.events().back().code, IST_CODE_FAIL);
    EXPECT_FALSE(std::filesystem::exists(package()));
}

// After a failed download, Start() is called again without SetOptions. The retry must reuse the
// same downloader, which already knows the package's real address, and must not ask /software/355
// again.
TEST_F(Pipeline, ASecondStartAfterADownloadFailureReusesTheDownloader) {
    tools::FaultRule refuse;
    refuse.method = "GET";
    refuse.fault.status = 500;
    server->addFault(refuse);
    runToTheEnd();
    ASSERT_EQ(log.events().back().code, DL_CODE_FAIL) << Describe(log.events());
    ASSERT_TRUE(handled("DL_CODE_FAIL")) << "the failed run cleans up before a new one";
    // The failed download must leave no package file behind.
    EXPECT_FALSE(std::filesystem::exists(package())) << "a failed download leaves no package";

    server->clearFaults();
    // Clearing the requests keeps only the second run's requests on record for the loop at the
    // end.
    server->clearRequests();
    // The first event recorded after this index belongs to the second run.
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

// Each row pairs a downloader type with whether the retry goes into the folder of the failed
// attempt.
struct RetryCase {
    int downloadType;
    bool sameFolder;  // the retry goes into the first attempt's folder
};

class RetryFolder : public Pipeline, public ::testing::WithParamInterface<RetryCase> {
protected:
    // A first attempt into `folder` that receives 400000 bytes, then is refused.
    void failAfterAPiece(const std::wstring& folder) {
        // The two rules are written as text and parsed. A rule that cannot be parsed stops the
        // case and prints the error text ParseFaultRule filled in.
        for (const char* rule :
             {"method=GET&close_after=400000&times=1", "method=GET&status=503"}) {
            std::string error;
            auto parsed = tools::ParseFaultRule(rule, &error);
            ASSERT_TRUE(parsed) << error;
            server->addFault(*parsed);
        }
        pipeline->SetOptions(url, L"", folder, true, true, false, true, L"");
        pipeline->Start();
        ASSERT_TRUE(log.waitFor(kEndOfPipeline));
        ASSERT_EQ(log.events().back().code, DL_CODE_FAIL) << Describe(log.events());
        ASSERT_TRUE(handled("DL_CODE_FAIL"));
        // Faults and requests are cleared so that the retry runs against a healthy server and only
        // its own requests are inspected.
        server->clearFaults();
        server->clearRequests();
    }
    // The Range headers of the package GETs since the last clearing.
    std::vector<std::string> packageRanges() const {
        std::vector<std::string> ranges;
        for (const auto& request : server->requests()) {
            // Requests for /software/355 are skipped, so only the package GETs remain.
            if (request.method == "GET" && request.path != "/software/355") {
                ranges.push_back(request.range);
            }
        }
        return ranges;
    }
};

TEST_P(RetryFolder, TheSameFolderResumesAndAnotherStartsFromTheFirstByte) {
    const RetryCase& c = GetParam();
    // The downloader type is set before either attempt, so both attempts use the same kind of
    // downloader.
    InstallerSettings::Instance().DownloadType = c.downloadType;
    const std::wstring firstFolder = L"C:\\First\\Quibex";
    const std::wstring retryFolder = c.sameFolder ? firstFolder : std::wstring(kFolder);
    failAfterAPiece(firstFolder);
    pipeline->SetOptions(url, L"", retryFolder, true, true, false, true, L"");
    pipeline->Start();
    ASSERT_TRUE(log.waitFor({IST_CODE_SUCCESS, IST_CODE_FAIL}));
    finish();
    EXPECT_EQ(log.events().back().code, IST_CODE_SUCCESS) << Describe(log.events());
    EXPECT_TRUE(std::filesystem::exists(Host(retryFolder) / "Quibex.exe"));
    EXPECT_FALSE(std::filesystem::exists(Host(retryFolder + kPackageName)));

    // For a package of 1,000,000 bytes this is "999999". Type 3 then expects "bytes=400000-999999"
    // in the same folder and "bytes=0-999999" in another one; type 1 expects "bytes=400000-" in
    // the same folder and no Range header in another.
    const std::string lastByte = std::to_string(std::filesystem::file_size(BuiltPackage()) - 1);
    const std::string first = c.sameFolder ? "400000" : "0";
    const std::string expected = c.downloadType == 3 ? "bytes=" + first + "-" + lastByte
                                                     : (c.sameFolder ? "bytes=" + first + "-" : "");
    const std::vector<std::string> ranges = packageRanges();
    ASSERT_FALSE(ranges.empty());
    // Only the first package GET is checked, because it shows whether the retry resumed or started
    // over.
    EXPECT_EQ(ranges.front(), expected)
        << (c.sameFolder ? "the received bytes are resumed" : "the new folder's package is whole");
    bool header = false;
    for (const auto& request : server->requests()) {
        header = header || request.method == "HEAD";
    }
    // A HEAD request must appear only when the retry goes into another folder.
    EXPECT_EQ(header, !c.sameFolder) << "only a new downloader asks for the real address";
}

INSTANTIATE_TEST_SUITE_P(Downloaders, RetryFolder,
                         ::testing::Values(RetryCase{1, true}, RetryCase{1, false},
                                           RetryCase{3, true}, RetryCase{3, false}),
                         [](const auto& param) {
                             return "Type" + std::to_string(param.param.downloadType) +
                                    (param.param.sameFolder ? "SameFolder" : "OtherFolder");
                         });

TEST_F(Pipeline, UnderInsNewTheRemovalWaitsForTheRunningProductToCloseWithoutHoldingStart) {
    InstallDirectly(kFolder);
    InstallerSettings::Instance().InsNew = true;
    // The running product lives outside kFolder, so it is not part of the installation being
    // removed.
    Place(BuiltProduct(), L"C:\\Elsewhere\\Quibex.exe");
    BackgroundProcess product({Host(L"C:\\Elsewhere\\Quibex.exe").string()});
    auto trace = Host(L"C:\\Elsewhere\\Quibex.trace");
    // The case waits up to 200 × 50 ms, about 10 seconds, for the trace file that shows the
    // product has started.
    for (int i = 0; i < 200 && !std::filesystem::exists(trace); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(std::filesystem::exists(trace)) << "the product did not start";

    // Start returns at once: the window thread that calls it keeps painting.
    start(std::wstring(kFolder) + L"\\uninst.exe");
    // For 800 ms with the product still running, the pipeline must not have sent a single event.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_TRUE(log.events().empty()) << "nothing may begin while the product runs";
    // Only after the product ends with status 0 may removal, download and installation follow.
    product.kill(SIGTERM);
    EXPECT_EQ(product.wait(), 0);
    ASSERT_TRUE(log.waitFor(kEndOfPipeline));
    EXPECT_EQ(log.events().front().code, UNIST_CODE_PROGRESS);
    EXPECT_EQ(log.events().back().code, IST_CODE_SUCCESS);
}

TEST_F(Pipeline, UnderInsNewDestroyingTheOrchestratorEndsTheWaitForTheProduct) {
    InstallDirectly(kFolder);
    InstallerSettings::Instance().InsNew = true;
    Place(BuiltProduct(), L"C:\\Elsewhere\\Quibex.exe");
    BackgroundProcess product({Host(L"C:\\Elsewhere\\Quibex.exe").string()});
    auto trace = Host(L"C:\\Elsewhere\\Quibex.trace");
    for (int i = 0; i < 200 && !std::filesystem::exists(trace); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(std::filesystem::exists(trace)) << "the product did not start";

    start(std::wstring(kFolder) + L"\\uninst.exe");
    // The orchestrator is destroyed while it is still waiting for the product. Destruction must
    // return although the product is killed only afterwards, and it must leave no events.
    pipeline.reset();
    EXPECT_TRUE(log.events().empty()) << "a closed installer removes nothing";
    product.kill(SIGTERM);
    EXPECT_EQ(product.wait(), 0);
}

// Each row gives a DownloadType setting, the text its download success event must carry, and
// whether byte ranges may appear.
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
    // The text of the first success event tells which download method did the work.
    EXPECT_EQ(log.first(DL_CODE_SUCCESS).text, GetParam().method);
    bool ranged = false;
    for (const auto& request : server->requests()) {
        // A GET with a Range header shows the downloader fetched the package in parts.
        ranged = ranged || (request.method == "GET" && !request.range.empty());
    }
    EXPECT_EQ(ranged, GetParam().ranges);
}

// Types 0, 1 and 4 download through LibCurl in one piece, type 2 uses URLDownloadToFile, and only
// type 3 fetches byte ranges.
INSTANTIATE_TEST_SUITE_P(Table, DownloaderChoice,
                         ::testing::Values(DownloaderCase{0, L"LibCurl", false},
                                           DownloaderCase{1, L"LibCurl", false},
                                           DownloaderCase{4, L"LibCurl", false},
                                           DownloaderCase{2, L"URLDownloadToFile", false},
                                           DownloaderCase{3, L"LibCurl", true}));

}  // namespace
}  // namespace quibex::test
