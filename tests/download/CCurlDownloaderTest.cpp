// The single-stream downloader against a real package server: events,
// retries within the budget, resume, and the digest in the real URL.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "DownloadWorld.h"
#include "EventRecorder.h"
#include "PackageFiles.h"
#include "download/CCurlDownloader.h"

namespace quibex::test {
namespace {

using Milestones = std::vector<std::wstring>;

// The fixture adds nothing to DownloadWorld.
class CCurlDownloaderTest : public DownloadWorld {};

// Every progress value must lie in (0, 1] and must not go below the one before it. An empty list
// passes, so callers check that it is not empty themselves.
void ExpectForwardOnly(const std::vector<double>& progress) {
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_GT(progress[i], 0.0);
        EXPECT_LE(progress[i], 1.0);
        if (i > 0) {
            EXPECT_GE(progress[i], progress[i - 1]) << "progress never goes backwards";
        }
    }
}

TEST_F(CCurlDownloaderTest, AGoodPackageStartsProgressesAndSucceeds) {
    // 2 MiB + 7 = 2097159 bytes at 1000000 bytes a second takes about two seconds, long enough for
    // progress events.
    std::string bytes = addPackage(2 * 1048576 + 7);
    addFault("method=GET&rate=1000000");
    EventRecorder events;
    CCurlDownloader downloader(events.callback(), productUrl(), packagePath());
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(1));
    std::vector<RecordedEvent> all = events.events();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().code, DL_CODE_START);
    // The first event carries the value 1.0, and the final success carries 0.
    EXPECT_EQ(all.front().value, 1.0);
    EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1003:LibCurl"}));
    EXPECT_EQ(all.back().value, 0.0);
    EXPECT_FALSE(events.progress().empty()) << "a two-second download shows progress";
    ExpectForwardOnly(events.progress());
    // EXPECT_TRUE on == prints no values on failure, so a multi-megabyte string never lands in the
    // test output.
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
}

TEST_F(CCurlDownloaderTest, TheDigestInTheRealUrlDecides) {
    struct Case {
        const char* digest;
        Milestones firstRun;
        Milestones secondRun;  // empty: no second run
    };
    // The digest is chosen by a query parameter on the product URL. "upper" and "wrong" fail the
    // check on both runs; "missing" gives a reason event and still succeeds.
    const Case kCases[] = {
        {"upper",
         {L"1001:", L"1006:curl文件md5校验失败", L"1005:LibCurl"},
         {L"1001:", L"1006:curl文件md5校验失败", L"1004:LibCurl"}},
        {"wrong",
         {L"1001:", L"1006:curl文件md5校验失败", L"1005:LibCurl"},
         {L"1001:", L"1006:curl文件md5校验失败", L"1004:LibCurl"}},
        {"missing", {L"1001:", L"1006:curl获取url-md5失败", L"1003:LibCurl"}, {}},
    };
    for (const Case& c : kCases) {
        freshRound();
        std::string bytes = addPackage(1048576 + 3);
        EventRecorder events;
        CCurlDownloader downloader(events.callback(), productUrl() + L"?digest=" + Widen(c.digest),
                                   packagePath());
        // As the orchestrator does: start again from inside the retry event.
        events.onRetry([&downloader] { downloader.Start(); });
        downloader.Start();
        // "missing" has no second run, so it needs one end; the failing digests need two.
        size_t runs = c.secondRun.empty() ? 1 : 2;
        ASSERT_TRUE(events.waitForEnds(runs)) << c.digest;
        Milestones expected = c.firstRun;
        expected.insert(expected.end(), c.secondRun.begin(), c.secondRun.end());
        EXPECT_EQ(events.milestones(), expected) << c.digest;
        EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes)
            << c.digest << ": the delivered file stays for the orchestrator to judge";
        if (runs == 2) {
            // Two GETs, each without a range: the retry does not resume the file the first run
            // delivered.
            EXPECT_EQ(packageGets().size(), 2u) << "the retry fetches the whole file again";
        }
    }
}

TEST_F(CCurlDownloaderTest, ErrorsAreRetriedUntilTheBudgetEnds) {
    struct Case {
        const char* rule;
        double lastCode;
        size_t attempts;
    };
    // Two budgets: six GETs when every answer is 503, and twelve when every attempt is cut after
    // 1000 bytes.
    const Case kCases[] = {
        {"method=GET&status=503", 22.0, 6},
        {"method=GET&close_after=1000", 18.0, 12},
    };
    for (const Case& c : kCases) {
        freshRound();
        addPackage(1048576);
        addFault(c.rule);
        EventRecorder events;
        CCurlDownloader downloader(events.callback(), productUrl(), packagePath());
        auto started = std::chrono::steady_clock::now();
        downloader.Start();
        ASSERT_TRUE(events.waitForEnds(1)) << c.rule;
        auto took = std::chrono::steady_clock::now() - started;
        std::vector<RecordedEvent> all = events.events();
        EXPECT_EQ(all.back().code, DL_CODE_FAIL) << c.rule;
        EXPECT_EQ(all.back().value, c.lastCode) << c.rule;
        EXPECT_EQ(all.back().text, L"LibCurl");
        EXPECT_EQ(packageGets().size(), c.attempts) << c.rule;
        // One retry line comes before each further attempt, for example 5 lines for 6 attempts.
        EXPECT_EQ(logLines("(CCurlDownloader::dlThreadFun)").size(), c.attempts - 1)
            << c.rule << ": a retry line before each further attempt";
        EXPECT_EQ(
            logLines("CurlDownLoader Code=" + std::to_string(static_cast<int>(c.lastCode))).size(),
            c.attempts - 1);
        // This is only a lower bound: at least 5 × 500 ms = 2.5 s for 6 attempts and 11 × 500 ms =
        // 5.5 s for 12.
        EXPECT_GE(took, std::chrono::milliseconds(500) * (c.attempts - 1))
            << c.rule << ": a pause of 500 ms before each further attempt";
    }
    // Each dropped attempt resumed where the last one stopped.
    std::vector<std::string> gets = packageGets();
    ASSERT_EQ(gets.size(), 12u);
    for (size_t i = 1; i < gets.size(); ++i) {
        EXPECT_EQ(gets[i], "bytes=" + std::to_string(i * 1000) + "-");
    }
}

// The first run succeeds. The same downloader is then restarted with the server gone.
TEST_F(CCurlDownloaderTest, AServerThatIsGoneFailsWithCouldNotConnect) {
    std::string bytes = addPackage(1048576);
    EventRecorder events;
    CCurlDownloader downloader(events.callback(), productUrl(), packagePath());
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(1));
    ASSERT_EQ(events.milestones().back(), L"1003:LibCurl");

    // The server goes away; its port stays taken but refuses connections.
    int port = server().port();
    server().stop();
    // A socket that is bound but never listens makes connections to the port be refused.
    // SO_REUSEADDR lets the bind succeed even though the stopped server used the port just before.
    int refuser = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int reuse = 1;
    ::setsockopt(refuser, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    ASSERT_EQ(::bind(refuser, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << "the stopped server's port can be held";

    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(2));
    ::close(refuser);
    std::vector<RecordedEvent> all = events.events();
    EXPECT_EQ(all.back().code, DL_CODE_FAIL);
    EXPECT_EQ(all.back().value, 7.0) << "could not connect";
    // Five code-7 retry lines and six "error:7:" lines match the six-attempt budget: one failing
    // transfer per attempt, and a retry line before each of the last five.
    EXPECT_EQ(logLines("CurlDownLoader Code=7").size(), 5u);
    EXPECT_EQ(logLines(": error:7:").size(), 6u) << "six transfer attempts";
}

TEST_F(CCurlDownloaderTest, ADroppedConnectionResumesFromThePartFile) {
    std::string bytes = addPackage(3 * 1048576);
    // Only the first GET is cut, after 300000 bytes. The second resumes from there and completes.
    addFault("method=GET&times=1&close_after=300000");
    EventRecorder events;
    CCurlDownloader downloader(events.callback(), productUrl(), packagePath());
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(1));
    EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1003:LibCurl"}));
    // The first GET sends no range, so it shows as an empty string.
    EXPECT_EQ(packageGets(), (std::vector<std::string>{"", "bytes=300000-"}));
    EXPECT_EQ(logLines("CurlDownLoader Code=18").size(), 1u);
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
}

TEST_F(CCurlDownloaderTest, MoreBytesThanAnnouncedAreNeverWrittenNorShownAboveTheWhole) {
    std::string bytes = addPackage(3 * 1048576);
    // The header request announces one byte above 2 MiB: the percent counts
    // against that length. At half a MB a second the first second stays far
    // below the whole, however late it ends.
    addFault("method=HEAD&head_length=2097153");
    addFault("method=GET&rate=500000");
    EventRecorder events;
    CCurlDownloader downloader(events.callback(), productUrl(), packagePath());
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(1));
    // The file stops at the announced length; the digest then refutes it.
    EXPECT_EQ(events.milestones(),
              (Milestones{L"1001:", L"1006:curl文件md5校验失败", L"1005:LibCurl"}));
    EXPECT_FALSE(events.progress().empty()) << "the first second is below the whole";
    ExpectForwardOnly(events.progress());
    // 2097153 is the length from the HEAD request, although the server holds 3 MiB.
    EXPECT_EQ(std::filesystem::file_size(packageHostPath()), 2097153u)
        << "nothing is written past the announced length";
    // The bytes kept are the package's own first 2097153 bytes, not foreign ones.
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes.substr(0, 2097153));
}

TEST_F(CCurlDownloaderTest, StalledSecondsAreLoggedButSendNoProgress) {
    std::string bytes = addPackage(3 * 1048576);
    // The resumed request gets its headers and then nothing: its percent
    // counts the resumed bytes while the speed stays 0.
    addFault("method=GET&range=bytes=300000-&times=1&stall_after=0&stall_seconds=600");
    addFault("method=GET&times=1&close_after=300000");
    addFault("method=GET&rate=1000000");  // the rest takes seconds that move
    EventRecorder events;
    CCurlDownloader downloader(events.callback(), productUrl(), packagePath());
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(1));
    EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1003:LibCurl"}));
    EXPECT_FALSE(events.progress().empty());
    EXPECT_EQ(logLines("CurlDownLoader Code=").size(), 2u) << "dropped, then stalled";
    EXPECT_EQ(logLines("CurlDownLoader Code=28").size(), 1u);
    const size_t logged = logLines("(CurlClient::ProgressCallback)").size();
    const size_t stalled = logLines("speed:0.000000 ").size();
    ASSERT_GE(stalled, 1u) << "the stalled seconds are logged";
    // Each progress event matches one logged progress line whose speed is not 0, so the event
    // count equals the logged lines minus the stalled ones.
    EXPECT_EQ(events.progress().size(), logged - stalled)
        << "every logged second with a speed sends progress, no stalled one does";
    ExpectForwardOnly(events.progress());
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
}

// A part file an earlier installer kept (the user left during its download)
// is resumed; the digest judges its bytes, and bytes that do not belong cost
// the one retry, which fetches the package from its first byte.
TEST_F(CCurlDownloaderTest, AKeptPartFileIsResumedAndJudgedByTheDigest) {
    std::string bytes = addPackage(1048576);
    // 26 bytes, so the resumed request asks for "bytes=26-".
    const std::string stale = "stale bytes of another run";
    FreshMachine::writeFile(packageHostPath().string() + ".part", stale);
    EventRecorder events;
    CCurlDownloader downloader(events.callback(), productUrl(), packagePath());
    // The constructor leaves the single-stream ".part" file in place; the multi-part downloader's
    // part files end in "_0" and "_1" instead.
    EXPECT_TRUE(std::filesystem::exists(packageHostPath().string() + ".part"));
    events.onRetry([&downloader] { downloader.Start(); });
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(2));
    EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1006:curl文件md5校验失败",
                                               L"1005:LibCurl", L"1001:", L"1003:LibCurl"}));
    // The second GET has no range: the retry drops the kept bytes and starts from byte 0.
    EXPECT_EQ(packageGets(),
              (std::vector<std::string>{"bytes=" + std::to_string(stale.size()) + "-", ""}))
        << "resumed from the kept bytes, then fetched from the first byte";
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
}

}  // namespace
}  // namespace quibex::test
