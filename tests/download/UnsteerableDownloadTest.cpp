// Downloads that a server cannot steer, for every downloader against the real
// package server: redirects to other schemes or from https back to http end
// the download cleanly; a range answered otherwise than asked starts again or
// falls back to one stream; nothing is written past the announced length or
// without room on the drive; a link planted at a part file's name is never
// written through.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "DownloadWorld.h"
#include "EventRecorder.h"
#include "PackageFiles.h"
#include "download/CCurlDownloader.h"
#include "download/CMTCurlDownloader.h"
#include "download/CWinDownloader.h"
#include "download/CurlClient.h"
#include "package_server/TlsCertificate.h"
#include "platform/UrlDownload.h"

namespace quibex::test {
namespace {

using Milestones = std::vector<std::wstring>;

constexpr size_t kMiB = 1048576;

// The values are the numbers used in the test names; the tests print them with static_cast<int> to
// label failures.
enum class Route { SingleStream = 1, System = 2, MultiPart = 3 };

// Both curl routes report LibCurl in their end milestones, the system route URLDownloadToFile.
const wchar_t* MethodOf(Route route) {
    return route == Route::System ? L"URLDownloadToFile" : L"LibCurl";
}

// lastValue is the value of the final event; in the failure tests it carries the error code the
// run ended with.
struct RunResult {
    Milestones milestones;
    double lastValue = 0.0;
};

// Runs the downloader of `route` until it succeeds or gives up, starting it
// again whenever it asks for a retry, as the orchestrator does.
RunResult RunToTheEnd(Route route, const std::wstring& url, const std::wstring& path) {
    EventRecorder events;
    std::unique_ptr<CDownloader> downloader;
    switch (route) {
        case Route::SingleStream:
            downloader = std::make_unique<CCurlDownloader>(events.callback(), url, path);
            break;
        case Route::System:
            downloader = std::make_unique<CWinDownloader>(events.callback(), url, path);
            break;
        case Route::MultiPart:
            downloader = std::make_unique<CMTCurlDownloader>(events.callback(), url, path);
            break;
    }
    // The lambda holds downloader by reference, so the restart happens on the downloader's thread
    // inside the retry event, as with the orchestrator.
    events.onRetry([&downloader] { downloader->Start(); });
    downloader->Start();
    // Waits for one end, then for one more each time the latest milestone is a 1005 event, since
    // another run follows it. E.g. a retry then a success: wait for 1 end (1005), then 2 (1003),
    // stop. On a timeout the loop stops with whatever came so far.
    size_t ends = 1;
    while (events.waitForEnds(ends) && events.milestones().back().rfind(L"1005:", 0) == 0) {
        ++ends;
    }
    // The downloader is destroyed before the events are read.
    downloader.reset();
    RunResult result{events.milestones(), events.events().back().value};
    return result;
}

class UnsteerableDownloadTest : public DownloadWorld {
protected:
    // A TLS package server over the same folder, trusted by this machine.
    quibex::tools::PackageServer& tlsServer() {
        // Created lazily, once per test, over the same folder as the plain server, so packages
        // added with addPackage are served by both.
        if (!tls_) {
            const std::filesystem::path folder = sysroot() / "server";
            std::string error;
            // EXPECT rather than ASSERT, because ASSERT can only return from a function returning
            // void.
            EXPECT_TRUE(quibex::tools::WriteSelfSignedCertificate(folder / "cert.pem",
                                                                  folder / "key.pem", &error))
                << error;
            tls_ = std::make_unique<quibex::tools::PackageServer>(
                folder, quibex::tools::TlsFiles{folder / "cert.pem", folder / "key.pem"});
            tls_->addProduct(kProductId, kPackageName);
            tls_->start();
            // Makes this machine trust the self-signed certificate, which the https cases rely on.
            setEnv("SSL_CERT_FILE", (folder / "cert.pem").string());
        }
        return *tls_;
    }
    void addTlsFault(const std::string& rule) {
        std::string error;
        auto parsed = quibex::tools::ParseFaultRule(rule, &error);
        // In this void helper ASSERT returns only from the helper; the test goes on but is already
        // marked failed.
        ASSERT_TRUE(parsed) << error;
        tlsServer().addFault(*parsed);
    }
    std::filesystem::path victim() const { return sysroot() / "victim.txt"; }
    // The victim holds "precious"; any write through the link would change it, and the tests read
    // it back to check.
    void plantLinkToVictim(const std::filesystem::path& at) {
        writeFile(victim(), "precious");
        // create_symlink fails if something already exists at `at`, so the caller plants links on
        // a name that is still free.
        std::filesystem::create_symlink(victim(), at);
    }
    void TearDown() override {
        // The TLS server is destroyed before the base teardown destroys the plain one.
        tls_.reset();
        DownloadWorld::TearDown();
    }

private:
    std::unique_ptr<quibex::tools::PackageServer> tls_;
};

const Route kRoutes[] = {Route::SingleStream, Route::System, Route::MultiPart};

// The value the final failure event should carry when a redirect is refused; it differs by route
// because each reports its own kind of error code.
double RefusedRedirectValue(Route route) {
    switch (route) {
        case Route::SingleStream:
            return CURLE_UNSUPPORTED_PROTOCOL;
        case Route::System:
            return static_cast<double>(platform::kInetERedirectFailed);
        case Route::MultiPart:
            return 0.0;  // the header request failed
    }
    return 0.0;
}

TEST_F(UnsteerableDownloadTest, RedirectsToOtherSchemesEndTheDownloadCleanly) {
    const char* kTargets[] = {"ftp://127.0.0.1:1/Quibex_setup.exe", "file:///etc/hostname"};
    for (Route route : kRoutes) {
        for (const char* target : kTargets) {
            freshRound();
            addPackage(2 * kMiB);
            // The fault applies to /software/355, the product path, so the product URL answers
            // with a redirect to the target.
            addFault(std::string("path=/software/355&redirect=") + target);
            const std::string what = std::to_string(static_cast<int>(route)) + " to " + target;
            RunResult run = RunToTheEnd(route, productUrl(), packagePath());
            EXPECT_EQ(run.milestones,
                      (Milestones{L"1001:", std::wstring(L"1004:") + MethodOf(route)}))
                << what;
            EXPECT_EQ(run.lastValue, RefusedRedirectValue(route)) << what;
            EXPECT_FALSE(std::filesystem::exists(packageHostPath())) << what;
            // packageGets leaves out /software/ requests, so an empty list means the package file
            // itself was never requested.
            EXPECT_TRUE(packageGets().empty()) << what << ": nothing was fetched";
            EXPECT_FALSE(logLines("redirect refused").empty()) << what << ": the log says why";
        }
    }
}

TEST_F(UnsteerableDownloadTest, NoHopGoesBackFromHttpsToHttp) {
    std::string bytes = addPackage(2 * kMiB);
    // The package's plain http address, used as the downgrade target of the TLS product.
    const std::string plainFile = server().fileUrl(kPackageName);
    for (Route route : kRoutes) {
        const std::string what = std::to_string(static_cast<int>(route));
        // https all the way is followed: the machine trusts the TLS server.
        freshRound();
        // freshRound only resets the plain server, so the TLS server's faults are cleared here by
        // hand.
        tlsServer().clearFaults();
        RunResult secure =
            RunToTheEnd(route, Widen(tlsServer().productUrl(kProductId)), packagePath());
        EXPECT_EQ(secure.milestones,
                  (Milestones{L"1001:", std::wstring(L"1003:") + MethodOf(route)}))
            << what;
        // The https run succeeds first, so the refusal that follows comes from the downgrade and
        // not from TLS itself.
        EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes) << what;

        // The same product pointing back to plain http is refused.
        freshRound();
        tlsServer().clearFaults();
        addTlsFault("path=/software/355&redirect=" + plainFile);
        RunResult downgraded =
            RunToTheEnd(route, Widen(tlsServer().productUrl(kProductId)), packagePath());
        EXPECT_EQ(downgraded.milestones,
                  (Milestones{L"1001:", std::wstring(L"1004:") + MethodOf(route)}))
            << what;
        EXPECT_EQ(downgraded.lastValue, RefusedRedirectValue(route)) << what;
        EXPECT_FALSE(std::filesystem::exists(packageHostPath())) << what;
        // server() is the plain http server; an empty request log after freshRound shows the
        // redirect target was never contacted.
        EXPECT_TRUE(server().requests().empty()) << what << ": no request went out over http";
        EXPECT_FALSE(logLines("redirect refused").empty()) << what;
    }
}

struct RangeCase {
    const char* what;
    Route route;
    size_t size;
    // Fault rules, added in this order before the run.
    std::vector<std::string> rules;
    const char* logged;  // what the log says about the refused range
};

TEST_F(UnsteerableDownloadTest, ARangeAnsweredOtherwiseIsNeverWrittenAtItsPlace) {
    // In the resumed cases, the first rule cuts the first GET after 400000 bytes and the second
    // answers the resume at 400000 wrongly. The 20 MiB + 1 cases are fetched as two ranges, the
    // second starting at 10485760, and one of them is answered wrongly.
    const RangeCase kCases[] = {
        {"one stream resumed, answered with the whole file",
         Route::SingleStream,
         3 * kMiB,
         {"method=GET&times=1&close_after=400000",
          "method=GET&range=bytes=400000-&times=1&range_reply=whole"},
         "range refused: the part file starts again"},
        {"one stream resumed, answered with other bytes",
         Route::SingleStream,
         3 * kMiB,
         {"method=GET&times=1&close_after=400000",
          "method=GET&range=bytes=400000-&times=1&range_reply=shifted"},
         "range refused: the part file starts again"},
        {"one range resumed, answered with the whole file",
         Route::MultiPart,
         3 * kMiB,
         {"method=GET&times=1&close_after=400000",
          "method=GET&range=bytes=400000-&times=1&range_reply=whole"},
         "range refused: the part starts again from byte 0"},
        {"two ranges, the first answered with the whole file",
         Route::MultiPart,
         20 * kMiB + 1,
         {"method=GET&range=bytes=0-&times=1&range_reply=whole"},
         "ranges refused: the package comes as one stream"},
        {"two ranges, the second answered with other bytes",
         Route::MultiPart,
         20 * kMiB + 1,
         {"method=GET&range=bytes=10485760-&times=1&range_reply=shifted"},
         "ranges refused: the package comes as one stream"},
    };
    for (const RangeCase& c : kCases) {
        freshRound();
        std::string bytes = addPackage(c.size);
        for (const std::string& rule : c.rules) {
            addFault(rule);
        }
        RunResult run = RunToTheEnd(c.route, productUrl(), packagePath());
        // Every case is expected to end in success despite the bad reply, by starting over rather
        // than splicing wrong bytes in.
        EXPECT_EQ(run.milestones, (Milestones{L"1001:", L"1003:LibCurl"})) << c.what;
        EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes)
            << c.what << ": the package, byte for byte";
        EXPECT_FALSE(logLines(c.logged).empty()) << c.what;
        std::vector<std::string> gets = packageGets();
        ASSERT_FALSE(gets.empty()) << c.what;
        // Single stream restarts with no Range header (an empty string); multi-part asks for the
        // whole package, e.g. 3 MiB gives "bytes=0-3145727" and 20 MiB + 1 gives
        // "bytes=0-20971520".
        const std::string fromStart =
            c.route == Route::SingleStream ? "" : "bytes=0-" + std::to_string(c.size - 1);
        EXPECT_EQ(gets.back(), fromStart) << c.what << ": the last request asks from byte 0";
    }
}

TEST_F(UnsteerableDownloadTest, BodiesLongerThanAnnouncedLeaveOnlyTheAnnouncedBytes) {
    for (Route route : kRoutes) {
        freshRound();
        std::string bytes = addPackage(2 * kMiB);
        // Each GET body runs 100000 bytes past the length the server announces.
        addFault("method=GET&long=100000");
        RunResult run = RunToTheEnd(route, productUrl(), packagePath());
        const std::string what = std::to_string(static_cast<int>(route));
        EXPECT_EQ(run.milestones, (Milestones{L"1001:", std::wstring(L"1003:") + MethodOf(route)}))
            << what;
        // Equal size and bytes show the surplus was dropped rather than appended.
        EXPECT_EQ(std::filesystem::file_size(packageHostPath()), bytes.size()) << what;
        EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes) << what;
    }
}

TEST_F(UnsteerableDownloadTest, APackageLargerThanTheFreeSpaceIsNotFetched) {
    // One byte short: 2097151 free for a 2097152-byte package. The variable stays set for every
    // route, since freshRound does not touch it.
    setEnv("QUIBEX_DISK_FREE", std::to_string(2 * kMiB - 1));
    for (Route route : kRoutes) {
        freshRound();
        addPackage(2 * kMiB);
        RunResult run = RunToTheEnd(route, productUrl(), packagePath());
        const std::string what = std::to_string(static_cast<int>(route));
        EXPECT_EQ(run.milestones, (Milestones{L"1001:", std::wstring(L"1004:") + MethodOf(route)}))
            << what;
        // The system route reports the platform's disk-full code; the curl routes report
        // kNoRoomForPackage.
        EXPECT_EQ(run.lastValue, route == Route::System ? static_cast<double>(platform::kEDiskFull)
                                                        : static_cast<double>(kNoRoomForPackage))
            << what;
        EXPECT_FALSE(std::filesystem::exists(packageHostPath())) << what;
        // The folder must be empty: no package, part or temporary file stays after the refusal.
        EXPECT_TRUE(std::filesystem::is_empty(packageHostPath().parent_path()))
            << what << ": no part or temporary file is left";
        // The system route is exempt from the no-GET check; only the curl routes must decide on
        // the announced length alone.
        if (route != Route::System) {
            EXPECT_TRUE(packageGets().empty()) << what << ": the length alone decides";
        }
    }
}

TEST_F(UnsteerableDownloadTest, ALinkPlantedAtAPartFileNameIsNeverWrittenThrough) {
    std::string bytes = addPackage(2 * kMiB);
    // The package path as a string, to which each route's part-file suffix is appended.
    const std::string partPath = packageHostPath().string();

    // The transfer client refuses to write the package's part file through it.
    plantLinkToVictim(partPath + ".part");
    {
        // Constructed with null callbacks and started directly, so the refusal shows as Start's
        // return code; the client is gone before the victim is read.
        CurlClient client(productUrl(), packagePath(), nullptr, nullptr);
        EXPECT_EQ(client.Start(), CurlClient::kPartFileUnavailable);
    }
    EXPECT_EQ(readFile(victim()), "precious");

    // The multi-part downloader's run starts from nothing: the name is
    // cleared and the package fetched into a file of its own.
    freshRound();
    {
        EventRecorder events;
        // The link is planted after construction and before Start, so it is Start itself that must
        // clear the name.
        CMTCurlDownloader downloader(events.callback(), productUrl(), packagePath());
        plantLinkToVictim(partPath + "_0");
        downloader.Start();
        ASSERT_TRUE(events.waitForEnds(1));
        EXPECT_EQ(events.milestones(), (Milestones{L"1001:", L"1003:LibCurl"}));
    }
    EXPECT_EQ(readFile(victim()), "precious");
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);

    // The system downloader's temporary file goes under another name.
    freshRound();
    // The link sits at the temporary name built from this process id and counter 0; the download
    // must still succeed and write only the package.
    plantLinkToVictim(partPath + ".urldownload-" + std::to_string(::getpid()) + "-0");
    EXPECT_EQ(platform::DownloadUrlToFile(productUrl(), packagePath(), nullptr), platform::kSOk);
    EXPECT_EQ(readFile(victim()), "precious");
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
}

}  // namespace
}  // namespace quibex::test
