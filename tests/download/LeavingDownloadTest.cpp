// A user who leaves while the package downloads: every downloader stops
// without a verdict, the resuming ones keep what they received after they
// are gone, and a downloader of the next installer continues from there.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "DownloadWorld.h"
#include "EventRecorder.h"
#include "PackageFiles.h"
#include "download/CCurlDownloader.h"
#include "download/CMTCurlDownloader.h"
#include "download/CWinDownloader.h"

namespace quibex::test {
namespace {

using Milestones = std::vector<std::wstring>;
using MakeDownloader = std::function<std::unique_ptr<CDownloader>(
    DownloadEventCallback, const std::wstring& url, const std::wstring& path)>;

constexpr size_t kPackageBytes = 3 * 1048576;

struct LeaveCase {
    const char* downloader;
    MakeDownloader make;
    const char* partSuffix;       // the kept part file; empty for a downloader that does not resume
    const char* resumedRangeEnd;  // the end of the next installer's range after the kept bytes
};

template <typename T>
MakeDownloader Maker() {
    return [](DownloadEventCallback callback, const std::wstring& url, const std::wstring& path) {
        return std::make_unique<T>(std::move(callback), url, path);
    };
}

const LeaveCase kCases[] = {
    {"single stream (1)", Maker<CCurlDownloader>(), ".part", ""},
    {"multi-part (3)", Maker<CMTCurlDownloader>(), "_0", "3145727"},
    {"system fallback (2)", Maker<CWinDownloader>(), "", ""},
};

class LeavingDownloadTest : public DownloadWorld {};

TEST_F(LeavingDownloadTest, ALeftDownloadStopsWithoutAVerdictAndTheNextInstallerResumesIt) {
    for (const LeaveCase& c : kCases) {
        SCOPED_TRACE(c.downloader);
        freshRound();
        const std::string bytes = addPackage(kPackageBytes);
        // About a minute for the whole package: only a stop ends the run soon.
        addFault("method=GET&rate=50000");
        EventRecorder left;
        {
            std::unique_ptr<CDownloader> downloader =
                c.make(left.callback(), productUrl(), packagePath());
            downloader->Start();
            ASSERT_TRUE(left.waitFor({DL_CODE_PROGRESS})) << Describe(left.events());
            downloader->Leave();
        }  // destroyed as the installer ends: its threads are joined here
        EXPECT_EQ(left.milestones(), (Milestones{L"1001:"}))
            << "no verdict after leaving: " << Describe(left.events());
        EXPECT_FALSE(std::filesystem::exists(packageHostPath())) << "no package was made";
        if (*c.partSuffix == '\0') {
            continue;
        }
        const std::filesystem::path part = packageHostPath().string() + c.partSuffix;
        ASSERT_TRUE(std::filesystem::exists(part)) << "the bytes received stay for the next run";
        const auto kept = static_cast<long long>(std::filesystem::file_size(part));
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, static_cast<long long>(kPackageBytes));

        server().clearFaults();
        server().clearRequests();
        EventRecorder next;
        {
            std::unique_ptr<CDownloader> downloader =
                c.make(next.callback(), productUrl(), packagePath());
            ASSERT_TRUE(std::filesystem::exists(part)) << "a new downloader keeps them";
            downloader->Start();
            ASSERT_TRUE(next.waitForEnds(1));
        }
        EXPECT_EQ(next.milestones().back(), L"1003:LibCurl") << Describe(next.events());
        const std::string range = "bytes=" + std::to_string(kept) + "-" + c.resumedRangeEnd;
        EXPECT_EQ(packageGets(), (std::vector<std::string>{range}))
            << "only the missing bytes are fetched";
        EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes) << "the digest vouched for it";
        EXPECT_FALSE(std::filesystem::exists(part));
    }
}

// Without leaving, the pieces go with the downloader, as before.
TEST_F(LeavingDownloadTest, AFailedDownloadLeavesNoPieceBehindWhenTheDownloaderGoes) {
    for (const LeaveCase& c : kCases) {
        if (*c.partSuffix == '\0') {
            continue;
        }
        SCOPED_TRACE(c.downloader);
        freshRound();
        addPackage(kPackageBytes);
        addFault("method=GET&times=1&close_after=500000");
        addFault("method=GET&status=503");
        EventRecorder events;
        {
            std::unique_ptr<CDownloader> downloader =
                c.make(events.callback(), productUrl(), packagePath());
            events.onRetry([&downloader] { downloader->Start(); });
            downloader->Start();
            ASSERT_TRUE(events.waitFor({DL_CODE_FAIL}));
        }
        EXPECT_FALSE(std::filesystem::exists(packageHostPath().string() + c.partSuffix));
        EXPECT_FALSE(std::filesystem::exists(packageHostPath()));
    }
}

}  // namespace
}  // namespace quibex::test
