// The digest computed while the package arrives, against a real package
// server: every way bytes reach the package (a plain run, resumed drops, a
// part file from an earlier run, a retry that rewrites, the join) ends in the
// digest of exactly the bytes of the finished file; a byte spoiled on disk
// behind the digest's back is still caught.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "DownloadWorld.h"
#include "EventRecorder.h"
#include "PackageFiles.h"
#include "download/CCurlDownloader.h"
#include "download/CMTCurlDownloader.h"

namespace quibex::test {
namespace {

using Milestones = std::vector<std::wstring>;

constexpr size_t kMiB = 1048576;
constexpr size_t kTwoRanges = 20 * kMiB + 1;  // ranges of 10485760 and 10485761 bytes

const Milestones kGood = {L"1001:", L"1003:LibCurl"};

class VerifiedDownloadTest : public DownloadWorld {
protected:
    // Runs one downloader of `type` (1 single stream, 3 multi-part) to its
    // end, starting it again from inside a retry as the orchestrator does.
    Milestones run(int type, size_t ends, int64_t spoilAt = -1) {
        EventRecorder events;
        std::unique_ptr<CDownloader> downloader;
        if (type == 1) {
            auto single =
                std::make_unique<CCurlDownloader>(events.callback(), productUrl(), packagePath());
            single->CorruptByteOnDiskForTesting(spoilAt);
            downloader = std::move(single);
        } else {
            auto multi =
                std::make_unique<CMTCurlDownloader>(events.callback(), productUrl(), packagePath());
            multi->CorruptByteOnDiskForTesting(spoilAt);
            downloader = std::move(multi);
        }
        events.onRetry([&downloader, this] {
            beforeRetry();
            downloader->Start();
        });
        beforeStart();
        downloader->Start();
        EXPECT_TRUE(events.waitForEnds(ends));
        downloader.reset();
        return events.milestones();
    }
    std::filesystem::path partHostPath(const std::string& suffix) const {
        return packageHostPath().string() + suffix;
    }
    static void flipByte(const std::filesystem::path& file, size_t offset) {
        std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
        stream.seekg(static_cast<std::streamoff>(offset));
        char byte = 0;
        stream.get(byte);
        stream.seekp(static_cast<std::streamoff>(offset));
        stream.put(static_cast<char>(~byte));
    }

    std::function<void()> beforeStart = [] {};
    std::function<void()> beforeRetry = [] {};
};

TEST_F(VerifiedDownloadTest, DropsAtAnyOffsetResumeToTheDigestOfTheWholeFile) {
    struct Case {
        int type;
        size_t size;
        const char* faults;  // rules, one per "|"
    };
    const Case kCases[] = {
        {1, 2 * kMiB + 5, "method=GET&times=1&close_after=1"},
        {1, 2 * kMiB + 5, "method=GET&times=1&close_after=600001"},
        {1, 2 * kMiB + 5, "method=GET&times=1&close_after=1048578"},
        {1, 2 * kMiB + 5, "method=GET&times=1&close_after=2097156"},  // 1 byte before the end
        {3, kTwoRanges, "range=bytes=0-&times=1&close_after=1"},
        {3, kTwoRanges, "range=bytes=0-&times=1&close_after=10485759"},
        {3, kTwoRanges, "range=bytes=10485760-&times=1&close_after=10485760"},
        {3, kTwoRanges,
         "range=bytes=0-&times=1&close_after=4000000|range=bytes=10485760-&times=1&close_after="
         "333"},
    };
    for (const Case& c : kCases) {
        freshRound();
        const std::string bytes = addPackage(c.size);
        std::string rules = c.faults;
        for (size_t at = 0; at != std::string::npos;) {
            size_t bar = rules.find('|', at);
            addFault(rules.substr(at, bar == std::string::npos ? bar : bar - at));
            at = bar == std::string::npos ? bar : bar + 1;
        }
        EXPECT_EQ(run(c.type, 1), kGood) << c.type << " " << c.faults;
        EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes) << c.type << " " << c.faults;
        EXPECT_GE(logLines("CurlDownLoader Code=18").size(), 1u)
            << "the drop was resumed: " << c.faults;
    }
}

TEST_F(VerifiedDownloadTest, PackagesJustPastTheSmallestAreVerified) {
    struct Case {
        int type;
        size_t size;
        const char* digest;  // how the redirect carries the digest
        Milestones events;
    };
    const Case kCases[] = {
        {1, kMiB, "", kGood},
        {1, kMiB + 1, "", kGood},
        {1, kMiB + 1, "upper", {L"1001:", L"1006:curl文件md5校验失败", L"1005:LibCurl"}},
        {3, 256, "", kGood},
        {3, 257, "", kGood},
        {3, 257, "wrong", {L"1001:", L"1006:mtcurl文件md5校验失败", L"1005:LibCurl"}},
    };
    for (const Case& c : kCases) {
        freshRound();
        const std::string bytes = addPackage(c.size);
        if (*c.digest != '\0') {
            addFault(std::string("digest=") + c.digest);
        }
        const size_t ends = c.events == kGood ? 1 : 2;
        Milestones got = run(c.type, ends);
        got.resize(std::min(got.size(), c.events.size()));
        EXPECT_EQ(got, c.events) << c.type << " " << c.size << " " << c.digest;
        if (c.events == kGood) {
            EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes) << c.type << " " << c.size;
        }
    }
}

TEST_F(VerifiedDownloadTest, AByteSpoiledOnDiskBehindTheDigestIsCaught) {
    struct Case {
        int type;
        size_t size;
        int64_t offset;
        const wchar_t* mismatch;
    };
    const Case kCases[] = {
        {1, 2 * kMiB + 3, 0, L"1006:curl文件md5校验失败"},
        {1, 2 * kMiB + 3, kMiB, L"1006:curl文件md5校验失败"},
        {1, 2 * kMiB + 3, 2 * kMiB + 2, L"1006:curl文件md5校验失败"},
        {3, kTwoRanges, 5, L"1006:mtcurl文件md5校验失败"},
        {3, kTwoRanges, 10 * kMiB, L"1006:mtcurl文件md5校验失败"},  // the second range's first
        {3, kTwoRanges, kTwoRanges - 1, L"1006:mtcurl文件md5校验失败"},
    };
    for (const Case& c : kCases) {
        freshRound();
        const std::string bytes = addPackage(c.size);
        // The spoiling happens once: the retry's package is good.
        EXPECT_EQ(run(c.type, 2, c.offset),
                  (Milestones{L"1001:", c.mismatch, L"1005:LibCurl", L"1001:", L"1003:LibCurl"}))
            << c.type << " at " << c.offset;
        EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes) << c.type << " at " << c.offset;
    }
}

TEST_F(VerifiedDownloadTest, APartFileFromAnEarlierRunIsHashedFromDisk) {
    struct Case {
        const char* what;
        size_t prefix;
        bool spoiled;
        Milestones events;
    };
    const Case kCases[] = {
        {"a good part file is resumed", 700001, false, kGood},
        {"a spoiled part file is caught; the retry rewrites the whole",
         700001,
         true,
         {L"1001:", L"1006:curl文件md5校验失败", L"1005:LibCurl", L"1001:", L"1003:LibCurl"}},
    };
    for (const Case& c : kCases) {
        freshRound();
        const std::string bytes = addPackage(2 * kMiB + 11);
        // Left by an earlier run of the installer, after the constructor.
        beforeStart = [&] {
            writeFile(partHostPath(".part"), bytes.substr(0, c.prefix));
            if (c.spoiled) {
                flipByte(partHostPath(".part"), c.prefix / 2);
            }
        };
        EXPECT_EQ(run(1, c.spoiled ? 2 : 1), c.events) << c.what;
        EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes) << c.what;
        EXPECT_EQ(packageGets().front(), "bytes=" + std::to_string(c.prefix) + "-") << c.what;
    }
    beforeStart = [] {};
}

TEST_F(VerifiedDownloadTest, AKeptRangeSpoiledBetweenRunsIsCaught) {
    const std::string bytes = addPackage(kTwoRanges);
    addFault("range=bytes=0-");  // the first range always passes
    addFault("range=bytes=10485760-&times=1&close_after=1000000");
    addFault("method=GET&times=7&status=503");
    // The first range is complete on disk when the run fails; the next run
    // keeps it and must not trust it.
    beforeRetry = [this] { flipByte(partHostPath("_0"), 12345); };
    EXPECT_EQ(run(3, 2), (Milestones{L"1001:", L"1005:LibCurl", L"1001:",
                                     L"1006:mtcurl文件md5校验失败", L"1004:LibCurl"}));
    EXPECT_FALSE(std::filesystem::exists(packageHostPath())) << "a refuted package is deleted";
}

}  // namespace
}  // namespace quibex::test
