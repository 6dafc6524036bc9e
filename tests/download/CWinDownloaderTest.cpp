// The system fallback downloader on the platform's URL download service,
// against a real package server.

#include <gtest/gtest.h>

#include <chrono>

#include "DownloadWorld.h"
#include "EventRecorder.h"
#include "PackageFiles.h"
#include "download/CWinDownloader.h"
#include "platform/UrlDownload.h"

namespace quibex::test {
namespace {

using Milestones = std::vector<std::wstring>;

class CWinDownloaderTest : public DownloadWorld {};

TEST_F(CWinDownloaderTest, DownloadsThroughTheProductRedirect) {
    // A 3 MiB package; addPackage returns its bytes so the downloaded file can be compared byte
    // for byte.
    std::string bytes = addPackage(3 * 1048576);
    EventRecorder events;
    CWinDownloader downloader(events.callback(), productUrl(), packagePath());
    downloader.Start();
    // The end arrives through the event callback, so the test waits for the first end event before
    // checking anything.
    ASSERT_TRUE(events.waitForEnds(1));
    // A successful run records exactly two milestones: 1001 at its start, and 1003 naming
    // URLDownloadToFile at its end.
    EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1003:URLDownloadToFile"}));
    std::vector<double> progress = events.progress();
    ASSERT_FALSE(progress.empty());
    // Compares each progress value with the one before it, so any step backwards fails.
    for (size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], progress[i - 1]) << "progress never goes backwards";
    }
    // Exact equality: the last report must be 1.0 itself.
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
    // This downloader sends no HEAD request for the package.
    EXPECT_EQ(packageHeads(), 0u) << "no header request, no length check";
}

TEST_F(CWinDownloaderTest, MakesThreeAttemptsOneSecondApart) {
    addPackage(1048576);
    // The rule sets no times limit, so every GET answers 503 and each attempt fails.
    addFault("method=GET&status=503");
    EventRecorder events;
    CWinDownloader downloader(events.callback(), productUrl(), packagePath());
    auto started = std::chrono::steady_clock::now();
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(1));
    // Timed from just before Start, so the pauses between attempts must add up to three seconds
    // before the end event.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1004:URLDownloadToFile"}));
    // The end event's value is the failing result code as a double.
    EXPECT_EQ(events.events().back().value, static_cast<double>(platform::kInetEDownloadFailure))
        << "the failing HRESULT, negative";
    EXPECT_LT(events.events().back().value, 0.0);
    // Three requests in all: no further request follows the last failure.
    EXPECT_EQ(server().requests().size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(packageHostPath()));
}

TEST_F(CWinDownloaderTest, EscapesTheUrlButNotAFileUrl) {
    std::string bytes = addPackage(1048576);
    EventRecorder events;
    // One folder has a blank and the next a non-ASCII character, so the request shows how the
    // downloader escapes them.
    std::wstring url = Widen(server().url("/dir a/")) + L"\u00FC/" + Widen(kPackageName);
    CWinDownloader downloader(events.callback(), url, packagePath());
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(1));
    EXPECT_EQ(events.milestones().back(), L"1003:URLDownloadToFile");
    ASSERT_EQ(server().requests().size(), 1u);
    // The blank arrives as '+' and the character as percent-escaped UTF-8 bytes; the package name
    // is unchanged.
    EXPECT_EQ(server().requests()[0].target, "/dir+a/%C3%BC/" + std::string(kPackageName));
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);

    std::string local = WritePackage(driveC() / "pkgs" / "a b" / "Quibex setup.exe", 70000);
    EventRecorder fileEvents;
    CWinDownloader fileDownloader(fileEvents.callback(), L"file:///C:/pkgs/a b/Quibex setup.exe",
                                  L"C:\\Quibex\\copy.exe");
    fileDownloader.Start();
    ASSERT_TRUE(fileEvents.waitForEnds(1));
    EXPECT_EQ(fileEvents.milestones().back(), L"1003:URLDownloadToFile")
        << "the blank stays a blank in a file address";
    EXPECT_TRUE(ReadBytes(driveC() / "Quibex" / "copy.exe") == local);
}

TEST_F(CWinDownloaderTest, AStartAfterAnEndedRunBeginsANewRun) {
    std::string bytes = addPackage(1048576);
    // GET answers 404 only three times; the first run uses them up, so the second run's GET gets
    // the package.
    addFault("method=GET&times=3&status=404");
    EventRecorder events;
    CWinDownloader downloader(events.callback(), productUrl(), packagePath());
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(1));
    EXPECT_EQ(events.events().back().value, static_cast<double>(platform::kInetEResourceNotFound));
    // A second Start after the end event runs again, adding a new 1001 milestone.
    downloader.Start();
    ASSERT_TRUE(events.waitForEnds(2));
    EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1004:URLDownloadToFile", L"1001:",
                                               L"1003:URLDownloadToFile"}));
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
}

TEST(CBindCallback, TurnsNotificationsWithAMaximumIntoProgress) {
    struct Case {
        uint32_t progress;
        uint32_t maximum;
        bool event;
        double value;
    };
    // Zero maximum gives no event; 5 of 10 gives 0.5; 3000000000 of 4000000000 must give exactly
    // 0.75, so values beyond the signed 32-bit range still divide correctly.
    const Case kCases[] = {
        {5, 0, false, 0.0},
        {0, 10, true, 0.0},
        {5, 10, true, 0.5},
        {4000000000u, 4000000000u, true, 1.0},
        {3000000000u, 4000000000u, true, 0.75},
    };
    // Used directly, without a downloader; SetEventCallback routes its progress events to the
    // recorder.
    CWinDownloader::CBindCallback callback;
    EventRecorder events;
    callback.SetEventCallback(events.callback());
    size_t expectedEvents = 0;
    for (const Case& c : kCases) {
        EXPECT_EQ(
            callback.OnProgress(c.progress, c.maximum, platform::kBindStatusDownloadingData, L""),
            platform::kSOk);
        if (c.event) {
            ++expectedEvents;
            ASSERT_EQ(events.events().size(), expectedEvents) << c.progress << "/" << c.maximum;
            EXPECT_EQ(events.events().back().code, DL_CODE_PROGRESS);
            EXPECT_EQ(events.events().back().value, c.value);
        }
        // Checked after every case, so a case that expects no event but emits one fails here.
        EXPECT_EQ(events.events().size(), expectedEvents) << c.progress << "/" << c.maximum;
    }
    platform::BindInfo info;
    uint32_t flags = 0;
    // Answers not-implemented, yet still sets the code page field to 65001.
    EXPECT_EQ(callback.GetBindInfo(&flags, &info), platform::kENotImpl);
    EXPECT_EQ(info.codePage, 65001u);
    EXPECT_EQ(callback.GetBindInfo(&flags, nullptr), platform::kENotImpl);
    // These calls keep no reference count: both return 0.
    EXPECT_EQ(callback.AddRef(), 0u);
    EXPECT_EQ(callback.Release(), 0u);
    EXPECT_EQ(callback.QueryInterface(), platform::kENotImpl);
    EXPECT_EQ(callback.OnStartBinding(0, &flags), platform::kENotImpl);
    EXPECT_EQ(callback.OnStopBinding(platform::kSOk, nullptr), platform::kENotImpl);
}

}  // namespace
}  // namespace quibex::test
