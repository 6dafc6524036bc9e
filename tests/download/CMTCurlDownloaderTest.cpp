// The multi-part downloader against a real package server: the ranges, the
// part workers' retries and stalls, the join, the digest and the one retry.

#include <gtest/gtest.h>

#include <algorithm>

#include "DownloadWorld.h"
#include "EventRecorder.h"
#include "PackageFiles.h"
#include "app/settings/InstallerSettings.h"
#include "download/CMTCurlDownloader.h"
#include "package_server/TlsCertificate.h"

namespace quibex::test {
namespace {

using Milestones = std::vector<std::wstring>;
using Ranges = std::vector<std::string>;

// One mebibyte. The cases below are built from it.
constexpr size_t kMiB = 1048576;

class CMTCurlDownloaderTest : public DownloadWorld {
protected:
    // Ranges can arrive in any order, so the list is sorted before it is compared with a fixed
    // expectation.
    Ranges sortedGets() const {
        Ranges gets = packageGets();
        std::sort(gets.begin(), gets.end());
        return gets;
    }
    // Part file index is appended to the package path after an underscore.
    bool partFileExists(int index) const {
        return std::filesystem::exists(packageHostPath().string() + "_" + std::to_string(index));
    }
};

TEST_F(CMTCurlDownloaderTest, SplitsThePackageIntoOneOrTwoRanges) {
    struct Case {
        size_t size;
        Ranges ranges;
    };
    // 15 MiB still gives one range. 30 MiB and 20 MiB + 1 give two. The first range holds size/2
    // rounded down, so 20971521 bytes split into 10485760 and 10485761, and the last byte is
    // 20971520.
    const Case kCases[] = {
        {15 * kMiB, {"bytes=0-15728639"}},
        {30 * kMiB, {"bytes=0-15728639", "bytes=15728640-31457279"}},
        {20 * kMiB + 1, {"bytes=0-10485759", "bytes=10485760-20971520"}},
    };
    for (const Case& c : kCases) {
        freshRound();
        std::string bytes = addPackage(c.size);
        EventRecorder events;
        CMTCurlDownloader downloader(events.callback(), productUrl(), packagePath());
        downloader.Start();
        ASSERT_TRUE(events.waitForEnds(1)) << c.size;
        EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1003:LibCurl"})) << c.size;
        EXPECT_EQ(sortedGets(), c.ranges) << c.size;
        EXPECT_EQ(packageHeads(), 1u) << "one header request";
        EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes) << c.size << ": joined in order";
        EXPECT_FALSE(partFileExists(0));
        EXPECT_FALSE(partFileExists(1));
        EXPECT_EQ(logLines("(CMTCurlDownloader::waitForFinishThreadFun)").size(), c.ranges.size())
            << "partPath lines for the joined parts, then finish recv";
        EXPECT_EQ(logLines(": finish recv").size(), 1u);
        EXPECT_EQ(logLines(": Download File Length " + std::to_string(c.size)).size(), 1u);
    }
}

TEST_F(CMTCurlDownloaderTest, AFailedPartIsRetriedOnceAndResumesOnlyWhatIsMissing) {
    // Range 0 is 0-15728639 and range 1 is 15728640-31457279.
    std::string bytes = addPackage(30 * kMiB);
    addFault("range=bytes=0-");  // the first range always passes
    addFault("range=bytes=15728640-&times=1&close_after=1000000");
    // Range 1's first attempt is cut after 1000000 bytes, then seven 503s use up its eight
    // attempts. The run ends with a retry, and the second run asks only for what is missing:
    // 15728640 + 1000000 = 16728640 onwards.
    addFault("method=GET&times=7&status=503");
    EventRecorder events;
    CMTCurlDownloader downloader(events.callback(), productUrl(), packagePath());
    events.onRetry([&downloader] { downloader.Start(); });
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(2));
    EXPECT_EQ(events.milestones(),
              (Milestones{L"1001:", L"1005:LibCurl", L"1001:", L"1003:LibCurl"}));
    std::vector<RecordedEvent> all = events.events();
    auto retry =
        std::find_if(all.begin(), all.end(), [](const auto& e) { return e.code == DL_CODE_RETRY; });
    // The failed part's last code becomes the value of the retry event. With the 503s, that is 22.
    EXPECT_EQ(retry->value, 22.0) << "the failed part's last code";
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);

    Ranges gets = packageGets();
    // 1 + 8 + 1 = 10 GETs.
    ASSERT_EQ(gets.size(), 10u) << "range 0 once, range 1: 8 attempts, then its rest";
    EXPECT_EQ(std::count(gets.begin(), gets.end(), "bytes=0-15728639"), 1)
        << "the complete first part is not fetched again";
    EXPECT_EQ(gets.back(), "bytes=16728640-31457279") << "the second run asks for the rest";
    // Seven retry lines for range 1's eight attempts in the first run.
    EXPECT_EQ(logLines("(CMTCurlDownloader::downloadThreadFun)").size(), 7u);
    // The header request runs once across both runs.
    EXPECT_EQ(packageHeads(), 1u) << "the second run knows URL and length";
}

// The first range keeps its held bytes while every later GET gets 503, so both the first run and
// its retry fail. A further Start() after the faults are cleared must resume from the kept bytes.
TEST_F(CMTCurlDownloaderTest, AStartAfterTheLastFailureResumesThePartFiles) {
    struct Case {
        const char* firstPiece;  // how the first range's first attempt ends
        int64_t held;            // bytes of the first range it leaves
    };
    const Case kCases[] = {
        // A piece over more than a second: progress was reported.
        {"range=bytes=0-&close_after=3000000&rate=2000000", 3000000},
        // A piece too small for a progress step.
        {"range=bytes=0-&close_after=200000", 200000},
    };
    for (const Case& c : kCases) {
        freshRound();
        std::string bytes = addPackage(30 * kMiB);
        addFault(c.firstPiece);
        // This fault applies to every GET the first one does not match, including the retry run's
        // GETs.
        addFault("method=GET&status=503");
        EventRecorder events;
        CMTCurlDownloader downloader(events.callback(), productUrl(), packagePath());
        events.onRetry([&downloader] { downloader.Start(); });
        downloader.Start();
        ASSERT_TRUE(events.waitForEnds(2)) << c.firstPiece;
        EXPECT_EQ(events.milestones(),
                  (Milestones{L"1001:", L"1005:LibCurl", L"1001:", L"1004:LibCurl"}));
        // After the final failure the joined package is not there, but part 0 is.
        EXPECT_FALSE(std::filesystem::exists(packageHostPath()));
        EXPECT_EQ(std::filesystem::file_size(packageHostPath().string() + "_0"),
                  static_cast<uintmax_t>(c.held))
            << c.firstPiece << ": the first range's bytes stay for the next run";
        EXPECT_FALSE(partFileExists(1)) << "a part file without a byte is not left behind";

        server().clearFaults();
        server().clearRequests();
        downloader.Start();  // as the wizard's 重新安装 does
        // Ends are counted over the whole recorder: the two earlier ends plus this run's one.
        ASSERT_TRUE(events.waitForEnds(3)) << c.firstPiece;
        EXPECT_EQ(events.milestones().back(), L"1003:LibCurl") << c.firstPiece;
        // For example, 3000000 held bytes give "bytes=3000000-15728639", and the second range is
        // fetched whole.
        Ranges expected{"bytes=" + std::to_string(c.held) + "-15728639", "bytes=15728640-31457279"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sortedGets(), expected) << c.firstPiece << ": only the missing bytes are fetched";
        EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes) << c.firstPiece;
        EXPECT_FALSE(partFileExists(0));
    }
}

// The bytes kept for 重新安装 live as long as the downloader: when the
// installer ends after a failure, no piece of the package is left behind.
TEST_F(CMTCurlDownloaderTest, KeptPartFilesGoWithTheDownloader) {
    addPackage(15 * kMiB);
    addFault("range=bytes=0-&close_after=500000");
    addFault("method=GET&status=503");
    EventRecorder events;
    {
        CMTCurlDownloader downloader(events.callback(), productUrl(), packagePath());
        events.onRetry([&downloader] { downloader.Start(); });
        downloader.Start();
        ASSERT_TRUE(events.waitForEnds(2));
        ASSERT_TRUE(partFileExists(0)) << "kept while the downloader lives";
    }
    for (int part = 0; part < 2; ++part) {
        EXPECT_FALSE(partFileExists(part)) << "part " << part;
    }
    EXPECT_FALSE(std::filesystem::exists(packageHostPath()));
}

TEST_F(CMTCurlDownloaderTest, ResumedBytesThatDoNotBelongAreCaughtByTheDigest) {
    std::string bytes = addPackage(15 * kMiB);
    // 15 MiB is a single range. Its first attempt keeps 500000 bytes, and every later GET gets
    // 503.
    addFault("range=bytes=0-&close_after=500000");
    addFault("method=GET&status=503");
    EventRecorder events;
    CMTCurlDownloader downloader(events.callback(), productUrl(), packagePath());
    events.onRetry([&downloader] { downloader.Start(); });
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(2));
    // The kept bytes are spoilt on disk before the next run resumes them.
    const std::string part = packageHostPath().string() + "_0";
    ASSERT_EQ(std::filesystem::file_size(part), 500000u);
    // Same length, different content: the resume takes the file at its size, so only the digest
    // can tell.
    FreshMachine::writeFile(part, std::string(500000, 'x'));
    server().clearFaults();
    server().clearRequests();
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(3));
    EXPECT_EQ(events.milestones().back(), L"1004:LibCurl")
        << "the one retry was spent: the mismatch ends the run";
    // After the requests were cleared, the only GET is the resume of the rest of the one range.
    EXPECT_EQ(packageGets(), (Ranges{"bytes=500000-15728639"}));
    std::vector<RecordedEvent> all = events.events();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& e) {
        return e.code == DL_CODE_REASON && e.text == L"mtcurl文件md5校验失败";
    })) << "the digest judged the resumed part";
    EXPECT_FALSE(std::filesystem::exists(packageHostPath()));
    // The spoilt part is deleted after the mismatch.
    EXPECT_FALSE(partFileExists(0)) << "spoilt bytes are not resumed once more";
}

TEST_F(CMTCurlDownloaderTest, AStalledRangeFailsItsAttemptAndResumes) {
    std::string bytes = addPackage(20 * kMiB + 1);
    // Range 1 starts at 10485760. Its first attempt stalls after 1000000 bytes, so it resumes at
    // 11485760.
    addFault("range=bytes=10485760-&times=1&stall_after=1000000&stall_seconds=600");
    EventRecorder events;
    CMTCurlDownloader downloader(events.callback(), productUrl(), packagePath());
    downloader.Start();
    // The longer wait leaves room for the stall to run into the timeout before the resume.
    ASSERT_TRUE(events.waitForEnds(1, std::chrono::seconds(180)));
    EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1003:LibCurl"}));
    EXPECT_EQ(logLines("CurlDownLoader Code=28").size(), 1u) << "timed out by the low-speed limit";
    EXPECT_EQ(sortedGets(),
              (Ranges{"bytes=0-10485759", "bytes=10485760-20971520", "bytes=11485760-20971520"}));
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
}

TEST_F(CMTCurlDownloaderTest, TheDigestInTheRealUrlDecides) {
    struct Case {
        const char* digest;
        Milestones events;
        bool packageKept;
    };
    const Case kCases[] = {
        {"upper",
         {L"1001:", L"1006:mtcurl文件md5校验失败", L"1005:LibCurl", L"1001:",
          L"1006:mtcurl文件md5校验失败", L"1004:LibCurl"},
         false},
        {"missing", {L"1001:", L"1006:mtcurl获取url-md5失败", L"1003:LibCurl"}, true},
    };
    for (const Case& c : kCases) {
        freshRound();
        std::string bytes = addPackage(kMiB);
        EventRecorder events;
        CMTCurlDownloader downloader(events.callback(),
                                     productUrl() + L"?digest=" + Widen(c.digest), packagePath());
        events.onRetry([&downloader] { downloader.Start(); });
        downloader.Start();
        // The expected milestones that start with 1003, 1004 or 1005 are counted as ends (rfind at
        // 0 is a prefix test): two for "upper" and one for "missing".
        size_t ends = std::count_if(c.events.begin(), c.events.end(), [](const std::wstring& e) {
            return e.rfind(L"1003", 0) == 0 || e.rfind(L"1004", 0) == 0 || e.rfind(L"1005", 0) == 0;
        });
        ASSERT_TRUE(events.waitForEnds(ends)) << c.digest;
        EXPECT_EQ(events.milestones(), c.events) << c.digest;
        EXPECT_EQ(std::filesystem::exists(packageHostPath()), c.packageKept) << c.digest;
        if (c.packageKept) {
            EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
        } else {
            // These strings must match the logged text exactly as written.
            EXPECT_EQ(logLines("finish recv, md5 chaek failed retry once.").size(), 1u);
            EXPECT_EQ(logLines("finish recv, md5 chaek failed and retry failed.").size(), 1u);
        }
    }
}

TEST_F(CMTCurlDownloaderTest, AHeaderStepThatFailsEndsTheRun) {
    struct Case {
        const char* rule;
        size_t size;
    };
    const Case kCases[] = {
        {"method=HEAD&status=404", kMiB},
        {"method=HEAD&head_length=255", kMiB},
    };
    for (const Case& c : kCases) {
        freshRound();
        addPackage(c.size);
        addFault(c.rule);
        EventRecorder events;
        CMTCurlDownloader downloader(events.callback(), productUrl(), packagePath());
        downloader.Start();
        ASSERT_TRUE(events.waitForEnds(1)) << c.rule;
        EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1004:LibCurl"})) << c.rule;
        EXPECT_EQ(events.events().back().value, 0.0);
        EXPECT_TRUE(packageGets().empty()) << c.rule;
    }
}

TEST_F(CMTCurlDownloaderTest, WithoutLibcurlAtStartUpNoRequestIsMade) {
    addPackage(kMiB);
    // The setting is process-wide, so it is set back to true once the downloader is gone.
    InstallerSettings::Instance().CurlReady = false;
    EventRecorder events;
    {
        CMTCurlDownloader downloader(events.callback(), productUrl(), packagePath());
        downloader.Start();
        ASSERT_TRUE(events.waitForEnds(1));
    }
    InstallerSettings::Instance().CurlReady = true;
    EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1004:LibCurl"}));
    EXPECT_EQ(events.events().back().value, 0.0);
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(CMTCurlDownloaderTest, LengthsOfTwoGibibytesAndMoreGiveRangesOfSixtyFourBits) {
    addPackage(kMiB);
    // 3221225473 = 3 GiB + 1 splits into 1610612736 and 1610612737 bytes. The last offset,
    // 3221225472, is above the signed 32-bit maximum of 2147483647.
    addFault("method=HEAD&head_length=3221225473");
    // Every GET fails and no retry hook is set, so one run ends with 1005. std::unique then folds
    // together the repeated attempts of each range.
    addFault("method=GET&status=503");
    EventRecorder events;
    CMTCurlDownloader downloader(events.callback(), productUrl(), packagePath());
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(1));
    EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1005:LibCurl"}));
    Ranges gets = sortedGets();
    gets.erase(std::unique(gets.begin(), gets.end()), gets.end());
    EXPECT_EQ(gets, (Ranges{"bytes=0-1610612735", "bytes=1610612736-3221225472"}));
    EXPECT_EQ(logLines(": Download File Length 3221225473").size(), 1u);
}

TEST_F(CMTCurlDownloaderTest, KeepsTlsVerificationOnForThePackage) {
    // The fixture's plain server stops, and a TLS server with a self-signed certificate serves the
    // package instead.
    server().stop();
    std::filesystem::path folder = sysroot() / "server";
    std::string error;
    ASSERT_TRUE(
        quibex::tools::WriteSelfSignedCertificate(folder / "cert.pem", folder / "key.pem", &error));
    addPackage(kMiB);
    quibex::tools::PackageServer tlsServer(
        folder, quibex::tools::TlsFiles{folder / "cert.pem", folder / "key.pem"});
    tlsServer.start();
    EventRecorder events;
    CMTCurlDownloader downloader(events.callback(), Widen(tlsServer.fileUrl(kPackageName)),
                                 packagePath());
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(1));
    EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1004:LibCurl"}));
    // Verification rejects the self-signed certificate, so the run ends with 1004 and the server
    // records no request.
    EXPECT_TRUE(tlsServer.requests().empty()) << "no request got through the TLS handshake";
}

TEST_F(CMTCurlDownloaderTest, ProgressMovesForwardInStepsOfAtLeastOnePercent) {
    std::string bytes = addPackage(20 * kMiB + 1);
    // 20971521 bytes at 4000000 bytes a second take about five seconds.
    addFault("method=GET&rate=4000000");
    EventRecorder events;
    CMTCurlDownloader downloader(events.callback(), productUrl(), packagePath());
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(1));
    std::vector<double> progress = events.progress();
    ASSERT_GE(progress.size(), 1u) << "a download of a few seconds shows progress";
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_GT(progress[i], 0.0);
        EXPECT_LE(progress[i], 1.0);
        if (i > 0) {
            // Each step must be at least 0.01. The 1e-12 slack absorbs floating-point rounding
            // when consecutive fractions are subtracted.
            EXPECT_GE(progress[i] - progress[i - 1], 0.01 - 1e-12);
        }
    }
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
}

// An old package goes; part files an earlier installer kept (the user left
// during its download) stay for the run to resume under the digest's check.
TEST_F(CMTCurlDownloaderTest, TheConstructorClearsAnOldPackageAndKeepsPartFiles) {
    // The old package and both part files are written before the downloader is constructed.
    FreshMachine::writeFile(packageHostPath(), "old package");
    FreshMachine::writeFile(packageHostPath().string() + "_0", "old part 0");
    FreshMachine::writeFile(packageHostPath().string() + "_1", "old part 1");
    EventRecorder events;
    CMTCurlDownloader downloader(events.callback(), productUrl(), packagePath());
    EXPECT_FALSE(std::filesystem::exists(packageHostPath()));
    EXPECT_TRUE(partFileExists(0));
    EXPECT_TRUE(partFileExists(1));
}

}  // namespace
}  // namespace quibex::test
