// Servers that answer badly: broken or missing lengths, lengths out of range,
// a redirect to itself, no HTTP at all, an address without a path, a digest
// segment that is not hexadecimal. Every downloader ends with its failure
// event; none crashes or waits for ever.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "CannedHttpServer.h"
#include "DownloadWorld.h"
#include "EventRecorder.h"
#include "PackageFiles.h"
#include "download/CCurlDownloader.h"
#include "download/CMTCurlDownloader.h"
#include "download/CWinDownloader.h"
#include "download/CurlClient.h"
#include "platform/UrlDownload.h"

namespace quibex::test {
namespace {

using Milestones = std::vector<std::wstring>;

// Taken from CurlClient itself, so the table and the assertions use the same value that Start()
// returns when it has no usable length, as the silent-server test shows.
constexpr double kLengthRefused = CurlClient::kLengthRefused;
// The value the single-stream downloader ends with when it accepts the announced length but no
// body follows. The multi-part test also uses it as a marker: only that row expects a second run.
constexpr double kPartial = 18.0;

// One canned reply per row. what labels every failure message, answer is sent to each request
// exactly as written, and singleStreamCode is compared exactly with the value of the last event.
struct BrokenAnswer {
    const char* what;
    const char* answer;
    double singleStreamCode;  // value of the single-stream downloader's 1004
};

// None of these gives a length the single-stream downloader can trust, except
// the largest one that fits: that transfer then ends early every time.
const BrokenAnswer kBrokenAnswers[] = {
    {"garbage header lines",
     "HTTP/1.1 200 OK\r\nContent-Length: zzz\r\n\x01\x02 no colon\r\nConnection: close\r\n\r\n",
     kLengthRefused},
    {"no Content-Length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", kLengthRefused},
    {"Content-Length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
     kLengthRefused},
    {"Content-Length beyond 64 bits",
     "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\nConnection: close\r\n\r\n",
     kLengthRefused},
    {"a redirect to itself",
     "HTTP/1.1 302 Found\r\nLocation: /loop/Quibex_setup.exe\r\nContent-Length: 0\r\n"
     "Connection: close\r\n\r\n",
     kLengthRefused},
    {"no HTTP at all", "garbage\r\n\r\n", kLengthRefused},
    {"the largest length and no body",
     "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807\r\nConnection: close\r\n\r\n",
     kPartial},
};

// The fixture adds only the free-space setting to DownloadWorld, so each downloader meets the
// broken reply itself rather than a space check.
class BrokenAnswersTest : public DownloadWorld {
protected:
    // The value set below is 2^64 − 1, which is above even the 9223372036854775807 (2^63 − 1)
    // bytes of the last row.
    void SetUp() override {
        DownloadWorld::SetUp();
        // Room for any length a server announces: these answers are about
        // the transfer, not about the drive.
        setEnv("QUIBEX_DISK_FREE", "18446744073709551615");
    }
};

// Each row gets a fresh round, its own server and its own recorder. The downloader lives in an
// inner scope, so every check after that scope sees the state left once it is destroyed, including
// that no package file remains.
TEST_F(BrokenAnswersTest, TheSingleStreamDownloaderGivesUpWithTheLastCode) {
    for (const BrokenAnswer& c : kBrokenAnswers) {
        freshRound();
        CannedHttpServer server(c.answer);
        EventRecorder events;
        {
            CCurlDownloader downloader(events.callback(),
                                       Widen(server.url("/loop/Quibex_setup.exe")), packagePath());
            downloader.Start();
            // An ASSERT inside the loop stops the whole test at the first row that never ends, and
            // the message names that row.
            ASSERT_TRUE(events.waitForEnds(1)) << c.what;
        }
        EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1004:LibCurl"})) << c.what;
        // The values are whole numbers held as doubles, so exact equality is meaningful here.
        EXPECT_EQ(events.events().back().value, c.singleStreamCode) << c.what;
        EXPECT_FALSE(std::filesystem::exists(packageHostPath())) << c.what;
    }
}

TEST_F(BrokenAnswersTest, TheMultiPartDownloaderGivesUp) {
    for (const BrokenAnswer& c : kBrokenAnswers) {
        freshRound();
        CannedHttpServer server(c.answer);
        EventRecorder events;
        {
            CMTCurlDownloader downloader(
                events.callback(), Widen(server.url("/loop/Quibex_setup.exe")), packagePath());
            // Restarting the same downloader from inside the retry event turns a retry into a
            // second run recorded by the same EventRecorder.
            events.onRetry([&downloader] { downloader.Start(); });
            downloader.Start();
            // A length it can use gives ranges that fail: the one retry, then the end.
            size_t ends = c.singleStreamCode == kPartial ? 2 : 1;
            ASSERT_TRUE(events.waitForEnds(ends)) << c.what;
        }
        Milestones expected = c.singleStreamCode == kPartial
                                  ? Milestones{L"1001:", L"1005:LibCurl", L"1001:", L"1004:LibCurl"}
                                  : Milestones{L"1001:", L"1004:LibCurl"};
        EXPECT_EQ(events.milestones(), expected) << c.what;
        // A refused length ends the multi-part downloader with 0 where the single-stream one gives
        // kLengthRefused. Only the row whose ranges fail carries the transfer code 18.
        EXPECT_EQ(events.events().back().value, c.singleStreamCode == kPartial ? kPartial : 0.0)
            << c.what;
        EXPECT_FALSE(std::filesystem::exists(packageHostPath())) << c.what;
    }
}

TEST_F(BrokenAnswersTest, TheSystemDownloaderGivesUpOnALoopOrNoHttp) {
    // Rows 4, 5 and 6 are the redirect to itself, the reply with no HTTP and the largest length
    // with no body. The other four rows are not sent to the system downloader.
    const char* kAnswers[] = {kBrokenAnswers[4].answer, kBrokenAnswers[5].answer,
                              kBrokenAnswers[6].answer};
    for (const char* answer : kAnswers) {
        freshRound();
        CannedHttpServer server(answer);
        EventRecorder events;
        {
            CWinDownloader downloader(events.callback(),
                                      Widen(server.url("/loop/Quibex_setup.exe")), packagePath());
            downloader.Start();
            ASSERT_TRUE(events.waitForEnds(1)) << answer;
        }
        EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1004:URLDownloadToFile"})) << answer;
        // All three answers end with the same platform::kInetEDownloadFailure.
        EXPECT_EQ(events.events().back().value,
                  static_cast<double>(platform::kInetEDownloadFailure))
            << answer;
        EXPECT_FALSE(std::filesystem::exists(packageHostPath())) << answer;
    }
}

// The server sends nothing back, so every request times out. The client is first driven directly
// to count its header steps, and then the multi-part downloader runs against the same address.
TEST_F(BrokenAnswersTest, AServerThatNeverAnswersTheHeaderRequestsIsGivenUp) {
    CannedHttpServer silent("");
    // The path segment is 32 hexadecimal digits, so the address has a well-formed digest segment.
    const std::wstring url =
        Widen(silent.url("/0123456789abcdef0123456789abcdef/Quibex_setup.exe"));
    {
        // Both trailing arguments are null: no events are wanted, only the return value of
        // Start(). The scope closes before the log is read.
        CurlClient client(url, packagePath(), nullptr, nullptr);
        EXPECT_EQ(client.Start(), CurlClient::kLengthRefused)
            << "each header request times out, so no length is known";
    }
    size_t timedOut = 0;
    // Occurrences are counted rather than lines, because one line can hold the marker more than
    // once. Searching again from at + 1 finds each one, so a line with two messages adds 2.
    for (const std::string& line : logLines("error:28:")) {
        for (size_t at = line.find("error:28:"); at != std::string::npos;
             at = line.find("error:28:", at + 1)) {
            ++timedOut;
        }
    }
    EXPECT_EQ(timedOut, 3u) << "Head (two messages), then GetRealUrl_Str time out";
    EXPECT_EQ(reports().size(), 2u) << "no status from either length request";

    EventRecorder events;
    {
        // The same address is reused, this time through the downloader's own event path.
        CMTCurlDownloader downloader(events.callback(), url, packagePath());
        downloader.Start();
        ASSERT_TRUE(events.waitForEnds(1));
    }
    EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1004:LibCurl"}));
    // With no length known, the multi-part downloader reports 0, not kLengthRefused.
    EXPECT_EQ(events.events().back().value, 0.0);
}

TEST_F(BrokenAnswersTest, AnAddressWithoutAPathFindsNoPackage) {
    // The 1 MiB package exists but the address is the bare server root, so no downloader can reach
    // it.
    addPackage(1048576);
    const std::wstring url = Widen(server().url());
    // Each case pairs a factory with the milestones and the last value expected from that
    // downloader. The factory takes a callback because a new recorder is made each round.
    struct Case {
        const char* downloader;
        std::function<std::unique_ptr<CDownloader>(DownloadEventCallback)> make;
        Milestones events;
        double value;
    };
    const Case kCases[] = {
        {"single-stream",
         [&](DownloadEventCallback callback) {
             return std::make_unique<CCurlDownloader>(callback, url, packagePath());
         },
         {L"1001:", L"1004:LibCurl"},
         kLengthRefused},
        {"multi-part",
         [&](DownloadEventCallback callback) {
             return std::make_unique<CMTCurlDownloader>(callback, url, packagePath());
         },
         {L"1001:", L"1004:LibCurl"},
         0.0},
        {"system",
         [&](DownloadEventCallback callback) {
             return std::make_unique<CWinDownloader>(callback, url, packagePath());
         },
         {L"1001:", L"1004:URLDownloadToFile"},
         static_cast<double>(platform::kInetEResourceNotFound)},
    };
    for (const Case& c : kCases) {
        freshRound();
        EventRecorder events;
        {
            std::unique_ptr<CDownloader> downloader = c.make(events.callback());
            downloader->Start();
            ASSERT_TRUE(events.waitForEnds(1)) << c.downloader;
        }
        EXPECT_EQ(events.milestones(), c.events) << c.downloader;
        EXPECT_EQ(events.events().back().value, c.value) << c.downloader;
        // Without this ASSERT an empty request list would let the loop below pass without checking
        // anything.
        ASSERT_FALSE(server().requests().empty()) << c.downloader;
        for (const auto& request : server().requests()) {
            EXPECT_EQ(request.path, "/") << c.downloader << ": only the root is asked for";
        }
    }
}

TEST_F(BrokenAnswersTest, AnAddressThatIsNoAddressFindsNoPackage) {
    // The four addresses are empty, have no host, have no scheme, and have a malformed scheme. All
    // three downloaders start on each one at once, each with its own recorder.
    const std::wstring kAddresses[] = {L"", L"http://", L"no address at all", L"ht!tp://x/y/z.exe"};
    for (const std::wstring& url : kAddresses) {
        // Each wchar_t is narrowed to char one by one. That is enough for these ASCII addresses,
        // which appear only in failure messages.
        const std::string shown(url.begin(), url.end());
        EventRecorder single, multi, system;
        {
            CCurlDownloader one(single.callback(), url, packagePath());
            CMTCurlDownloader three(multi.callback(), url, packagePath());
            CWinDownloader two(system.callback(), url, packagePath());
            one.Start();
            three.Start();
            two.Start();
            ASSERT_TRUE(single.waitForEnds(1) && multi.waitForEnds(1) && system.waitForEnds(1))
                << shown;
        }
        EXPECT_EQ(single.milestones(), (Milestones{L"1001:", L"1004:LibCurl"})) << shown;
        EXPECT_EQ(single.events().back().value, kLengthRefused) << shown;
        EXPECT_EQ(multi.milestones(), (Milestones{L"1001:", L"1004:LibCurl"})) << shown;
        EXPECT_EQ(multi.events().back().value, 0.0) << shown;
        EXPECT_EQ(system.milestones(), (Milestones{L"1001:", L"1004:URLDownloadToFile"})) << shown;
        // Only the sign is checked: any negative HRESULT passes, and the exact code is not pinned.
        EXPECT_LT(system.events().back().value, 0.0) << shown << ": a failing HRESULT";
    }
    // No freshRound runs in this test, so the request list covers all four addresses; none of them
    // reaches the fixture's server.
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(BrokenAnswersTest, ADigestSegmentThatIsNotHexadecimalIsAMismatch) {
    // The package is 1 MiB + 1 bytes.
    const std::string bytes = addPackage(1048576 + 1);
    // Thirty-two 'z' characters have the length of a digest segment but are not hexadecimal.
    const std::wstring url =
        Widen(server().url("/zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz/" + std::string(kPackageName)));
    struct Case {
        const char* downloader;
        bool multiPart;
        Milestones events;
    };
    const Case kCases[] = {
        {"single-stream",
         false,
         {L"1001:", L"1006:curl文件md5校验失败", L"1005:LibCurl", L"1001:",
          L"1006:curl文件md5校验失败", L"1004:LibCurl"}},
        {"multi-part",
         true,
         {L"1001:", L"1006:mtcurl文件md5校验失败", L"1005:LibCurl", L"1001:",
          L"1006:mtcurl文件md5校验失败", L"1004:LibCurl"}},
    };
    for (const Case& c : kCases) {
        freshRound();
        EventRecorder events;
        {
            // The pointer is declared before the retry lambda captures it by reference. Calling
            // through the pointer lets one lambda restart either type.
            std::unique_ptr<CDownloader> downloader;
            if (c.multiPart) {
                downloader =
                    std::make_unique<CMTCurlDownloader>(events.callback(), url, packagePath());
            } else {
                downloader =
                    std::make_unique<CCurlDownloader>(events.callback(), url, packagePath());
            }
            events.onRetry([&downloader] { downloader->Start(); });
            downloader->Start();
            // Two ends: the first run ends with a retry, and the restarted run fails its digest
            // check again.
            ASSERT_TRUE(events.waitForEnds(2)) << c.downloader;
        }
        EXPECT_EQ(events.milestones(), c.events) << c.downloader;
        EXPECT_EQ(events.events().back().value, 0.0) << c.downloader;
    }
}

}  // namespace
}  // namespace quibex::test
