// The transfer client against a real package server: header requests, the
// 1 MiB floor, resume from the part file, progress, failure reports.

#include <gtest/gtest.h>

#include <mutex>

#include "DownloadWorld.h"
#include "PackageFiles.h"
#include "download/CurlClient.h"
#include "package_server/TlsCertificate.h"

namespace quibex::test {
namespace {

// Collects hook calls under a mutex, so the hook may run on any thread while the test reads the
// vectors afterwards.
struct ProgressSeen {
    std::mutex mutex;
    std::vector<double> percents;
    std::vector<double> speeds;
    static void Hook(void* owner, double speed, double unused, double percent) {
        auto* self = static_cast<ProgressSeen*>(owner);
        std::lock_guard<std::mutex> lock(self->mutex);
        // The client's hook passes three doubles; the middle one must always be 0.
        EXPECT_EQ(unused, 0.0);
        self->percents.push_back(percent);
        self->speeds.push_back(speed);
    }
};

class CurlClientTest : public DownloadWorld {};

TEST_F(CurlClientTest, RefusesPackagesBelowOneMebibyte) {
    struct Case {
        size_t size;
        int result;
    };
    // The floor is inclusive: one byte under 1 MiB is refused with kLengthRefused, exactly 1 MiB
    // downloads.
    const Case kCases[] = {{1048575, CurlClient::kLengthRefused}, {1048576, 0}};
    for (const Case& c : kCases) {
        freshRound();
        std::string bytes = addPackage(c.size);
        {
            CurlClient client(productUrl(), packagePath(), nullptr, nullptr);
            EXPECT_EQ(client.Start(), c.result) << c.size << " bytes";
            EXPECT_FALSE(std::filesystem::exists(packageHostPath().string() + ".part"))
                << c.size << " bytes: no part file is left (or made)";
            if (c.result == 0) {
                EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes) << "the package, byte for byte";
                EXPECT_EQ(client.FileLength(), 1048576.0);
                // The product URL redirects, and RealUrl gives the package's own file URL it
                // reached.
                EXPECT_EQ(client.RealUrl(), server().fileUrl(kPackageName));
            } else {
                EXPECT_FALSE(std::filesystem::exists(packageHostPath()));
                // A refused length ends the run before any GET, so no transfer is tried.
                EXPECT_TRUE(packageGets().empty()) << "no transfer is attempted";
            }
        }
    }
}

TEST_F(CurlClientTest, ResumesFromThePartFileWithoutNewHeaderRequests) {
    std::string bytes = addPackage(3 * 1048576);
    // The first GET is cut after 400000 bytes; times=1 lets the second GET finish.
    addFault("method=GET&times=1&close_after=400000");
    CurlClient client(productUrl(), packagePath(), nullptr, nullptr);

    // Start returns 18 when the connection ends early and keeps the 400000 received bytes in the
    // .part file.
    EXPECT_EQ(client.Start(), 18) << "the connection ended before the announced length";
    const std::filesystem::path part = packageHostPath().string() + ".part";
    ASSERT_TRUE(std::filesystem::exists(part));
    EXPECT_EQ(std::filesystem::file_size(part), 400000u);
    size_t headsAfterFirst = packageHeads();
    EXPECT_GE(headsAfterFirst, 1u);

    EXPECT_EQ(client.Start(), 0);
    // No new HEAD: the client kept URL and length from the first run.
    EXPECT_EQ(packageHeads(), headsAfterFirst) << "the second run knows URL and length";
    // The first GET has no Range header; the second starts at the part file's 400000 bytes.
    EXPECT_EQ(packageGets(), (std::vector<std::string>{"", "bytes=400000-"}))
        << "the retry asks only for the missing bytes";
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
    EXPECT_FALSE(std::filesystem::exists(part)) << "the part file became the package";
}

TEST_F(CurlClientTest, AFailedHeadFallsBackAndReportsEachBadStatus) {
    struct Case {
        const char* rule;
        int result;
        size_t reports;
    };
    // A HEAD that fails once still lets the fallback find the length, with one report; a HEAD that
    // always fails refuses the download after two reports.
    const Case kCases[] = {
        {"method=HEAD&times=1&status=404", 0, 1},
        {"method=HEAD&status=404", CurlClient::kLengthRefused, 2},
    };
    for (const Case& c : kCases) {
        freshRound();
        std::string bytes = addPackage(1048576 + 10);
        addFault(c.rule);
        {
            // The package's own URL, so no redirect is involved.
            CurlClient client(Widen(server().fileUrl(kPackageName)), packagePath(), nullptr,
                              nullptr);
            EXPECT_EQ(client.Start(), c.result) << c.rule;
        }
        std::vector<TaskReport> seen = reports();
        ASSERT_EQ(seen.size(), c.reports) << c.rule;
        for (const TaskReport& report : seen) {
            EXPECT_EQ(report.name, L"下载失败原因");
            EXPECT_EQ(report.reason, L"1.获取文件大小的状态码为=404；");
            EXPECT_EQ(report.elapsed, 0.0f);
            EXPECT_EQ(report.abGroup, L"IN");
        }
        // Each case logs one line under each of the two length-lookup tags.
        EXPECT_EQ(logLines("(CurlClient::GetDownloadFileLength)").size(), 1u) << c.rule;
        EXPECT_EQ(logLines("(CurlClient::GetDownloadFileLength_Str)").size(), 1u) << c.rule;
    }
}

TEST_F(CurlClientTest, ReportsProgressOncePerSecondAndNeverZero) {
    addPackage(2 * 1048576);
    // The rate limit makes the 2 MiB transfer last about two seconds, long enough for progress
    // calls.
    addFault("method=GET&rate=1000000");
    ProgressSeen seen;
    CurlClient client(productUrl(), packagePath(), &seen, &ProgressSeen::Hook);
    ASSERT_EQ(client.Start(), 0);
    ASSERT_FALSE(seen.percents.empty()) << "a two-second transfer reports progress";
    // Every reported percent lies in (0, 100] and never falls.
    for (size_t i = 0; i < seen.percents.size(); ++i) {
        EXPECT_GT(seen.percents[i], 0.0);
        EXPECT_LE(seen.percents[i], 100.0);
        if (i > 0) {
            EXPECT_GE(seen.percents[i], seen.percents[i - 1]) << "progress goes forward";
        }
    }
    // Each progress call that acted writes one log line, so the counts match.
    EXPECT_EQ(logLines("(CurlClient::ProgressCallback)").size(), seen.percents.size())
        << "each acting progress call logs one line";
}

TEST_F(CurlClientTest, ProgressIsLoggedEvenWithoutAHook) {
    addPackage(2 * 1048576);
    addFault("method=GET&rate=1000000");
    CurlClient client(productUrl(), packagePath(), nullptr, nullptr);
    ASSERT_EQ(client.Start(), 0);
    std::vector<std::string> lines = logLines("(CurlClient::ProgressCallback)");
    ASSERT_FALSE(lines.empty());
    // The line shows the 2 MiB size as 2M, followed by the percent and the speed.
    EXPECT_NE(lines[0].find(" 2M   progress:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("%  speed:"), std::string::npos) << lines[0];
}

TEST_F(CurlClientTest, LogsStartErrorAndEndOfEachRun) {
    addPackage(1048576);
    CurlClient client(productUrl(), packagePath(), nullptr, nullptr);
    ASSERT_EQ(client.Start(), 0);
    std::vector<std::string> lines = logLines("(CurlClient::Start)");
    ASSERT_EQ(lines.size(), 3u);
    // Three lines per run, in this order: start, the result 0 with its text, end; each ends in a
    // carriage return.
    const char* kMessages[] = {": start download\r", ": error:0:No error\r", ": end download\r"};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].find(kMessages[i]), std::string::npos) << lines[i];
        // Each line begins with the "<P" prefix.
        EXPECT_EQ(lines[i].rfind("<P", 0), 0u) << "a whole line with its prefix: " << lines[i];
    }
    // The header request's line has no line break: the next line follows it directly.
    std::vector<std::string> head = logLines("(CurlClient::Head)");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_NE(head[0].find("error:0:No error<P"), std::string::npos) << head[0];
}

TEST_F(CurlClientTest, FileUrlsNameWindowsPathsOfTheMachine) {
    // The blank in the folder stays as it is in the file URL and the host path alike.
    std::string bytes = WritePackage(driveC() / "pkgs" / "a b" / "Quibex_setup.exe", 1048576 + 5);
    CurlClient client(L"file:///C:/pkgs/a b/Quibex_setup.exe", packagePath(), nullptr, nullptr);
    EXPECT_EQ(client.Start(), 0);
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
}

TEST_F(CurlClientTest, HttpAddressesGoAsUtf8AndFileAddressesInTheAnsiCodePage) {
    // Makes the client read file addresses in code page 936.
    setEnv("QUIBEX_ACP", "936");
    std::string bytes = addPackage(1048576);
    {
        CurlClient client(Widen(server().url("/")) + L"\u5b89\u88c5/" + Widen(kPackageName),
                          packagePath(), nullptr, nullptr);
        EXPECT_EQ(client.Start(), 0);
    }
    ASSERT_FALSE(server().requests().empty());
    EXPECT_EQ(server().requests().back().path,
              "/\xe5\xae\x89\xe8\xa3\x85/" + std::string(kPackageName))
        << "the folder name travels as UTF-8";
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);

    // Removed so the second download must write the package again.
    std::filesystem::remove(packageHostPath());
    std::string local = WritePackage(driveC() / "\xe5\x8c\x85 a" / "Quibex_setup.exe", 1048576 + 9);
    CurlClient client(L"file:///C:/\u5305 a/Quibex_setup.exe", packagePath(), nullptr, nullptr);
    EXPECT_EQ(client.Start(), 0) << "the Windows path of the address, read in the code page 936";
    EXPECT_TRUE(ReadBytes(packageHostPath()) == local);
}

TEST_F(CurlClientTest, DestructionDeletesThePartFile) {
    addPackage(2 * 1048576);
    // No times limit: every GET is cut after 1000 bytes.
    addFault("method=GET&close_after=1000");
    const std::filesystem::path part = packageHostPath().string() + ".part";
    {
        CurlClient client(productUrl(), packagePath(), nullptr, nullptr);
        EXPECT_EQ(client.Start(), 18);
        EXPECT_TRUE(std::filesystem::exists(part));
    }
    EXPECT_FALSE(std::filesystem::exists(part));
}

TEST_F(CurlClientTest, AStalledTransferFailsInsteadOfHangingAndThenResumes) {
    std::string bytes = addPackage(2 * 1048576);
    // The first GET stops sending after 300000 bytes for 600 seconds; the client's low-speed limit
    // must end it long before that.
    addFault("method=GET&times=1&stall_after=300000&stall_seconds=600");
    CurlClient client(productUrl(), packagePath(), nullptr, nullptr);
    EXPECT_EQ(client.Start(), 28) << "the low-speed limit ends the stalled attempt";
    EXPECT_EQ(std::filesystem::file_size(packageHostPath().string() + ".part"), 300000u);
    // The second run resumes from the 300000 bytes already in the part file.
    EXPECT_EQ(client.Start(), 0);
    EXPECT_TRUE(ReadBytes(packageHostPath()) == bytes);
}

TEST_F(CurlClientTest, KeepsTlsVerificationOn) {
    // The plain server is stopped; a TLS server with a self-signed certificate serves the same
    // package folder.
    server().stop();
    std::filesystem::path folder = sysroot() / "server";
    std::string error;
    ASSERT_TRUE(
        quibex::tools::WriteSelfSignedCertificate(folder / "cert.pem", folder / "key.pem", &error));
    addPackage(1048576);
    quibex::tools::PackageServer tlsServer(
        folder, quibex::tools::TlsFiles{folder / "cert.pem", folder / "key.pem"});
    tlsServer.start();
    CurlClient client(Widen(tlsServer.fileUrl(kPackageName)), packagePath(), nullptr, nullptr);
    EXPECT_EQ(client.Start(), CurlClient::kLengthRefused)
        << "a server whose certificate cannot be verified gives no length";
    // Verification stays on, so the handshake fails and the server sees no request.
    EXPECT_TRUE(tlsServer.requests().empty()) << "no request got through the TLS handshake";
    EXPECT_FALSE(std::filesystem::exists(packageHostPath()));
}

}  // namespace
}  // namespace quibex::test
