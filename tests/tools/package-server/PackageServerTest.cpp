// The package server answers like the maker's endpoint and injects exactly
// the faults it is asked for.

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "CurlFetch.h"
#include "PackageFiles.h"
#include "ProcessRunner.h"
#include "package_server/Fault.h"
#include "package_server/PackageServer.h"
#include "package_server/TlsCertificate.h"

namespace quibex::test {
namespace {

using quibex::tools::FaultRule;
using quibex::tools::PackageServer;
using quibex::tools::ParseFaultRule;

// Range cases below depend on this size: "1999000-" covers the last 1000 bytes.
constexpr size_t kPackageSize = 2000000;
const std::string kFileName = "Quibex_setup.exe";

// Each test gets a fresh folder holding a kPackageSize-byte package named kFileName, and a started
// server on which product "355" maps to that file.
class PackageServerTest : public ::testing::Test {
protected:
    // curl's global init runs once per suite, before any Fetch.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }

    void SetUp() override {
        // The process id keeps runs of the same case apart (parallel builds
        // on one machine run the same test names at the same time).
        folder_ = std::filesystem::temp_directory_path() /
                  ("package-server-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of an earlier run with the same pid and test name before the package is
        // written.
        std::filesystem::remove_all(folder_);
        bytes_ = WritePackage(folder_ / kFileName, kPackageSize);
        server_ = std::make_unique<PackageServer>(folder_);
        server_->addProduct("355", kFileName);
        server_->start();
    }

    void TearDown() override {
        // The server goes first and its folder second, so nothing is served from a folder being
        // deleted.
        server_.reset();
        std::filesystem::remove_all(folder_);
    }

    // The digest path the redirect leads to, "/<md5 of the package>/Quibex_setup.exe", plus any
    // query, on this server.
    std::string fileUrl(const std::string& query = "") {
        return server_->url("/" + Md5Hex(bytes_) + "/" + kFileName + query);
    }

    std::filesystem::path folder_;
    std::string bytes_;
    std::unique_ptr<PackageServer> server_;
};

TEST_F(PackageServerTest, ProductPathRedirectsToTheDigestOfTheFile) {
    struct Case {
        const char* query;
        std::string expectedPath;
    };
    std::string md5 = Md5Hex(bytes_);
    // The upper-cased digest is what ?digest=upper is expected to put into the path.
    std::string upper = md5;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The query survives on the redirect target; ?digest=missing drops the digest segment
    // entirely.
    const Case kCases[] = {
        {"", "/" + md5 + "/" + kFileName},
        {"?digest=upper", "/" + upper + "/" + kFileName + "?digest=upper"},
        {"?digest=missing", "/" + kFileName + "?digest=missing"},
    };
    for (const Case& c : kCases) {
        FetchResult result = Fetch(server_->productUrl("355") + c.query);
        EXPECT_EQ(result.status, 302) << c.query;
        EXPECT_EQ(result.location, server_->url(c.expectedPath)) << c.query;
    }
    FetchResult wrong = Fetch(server_->productUrl("355") + "?digest=wrong");
    EXPECT_EQ(wrong.status, 302);
    // A wrong digest is only required to differ from the real one and to be as long, so any digest
    // the server makes up passes.
    EXPECT_EQ(wrong.location.find(md5), std::string::npos) << "a wrong digest must differ";
    EXPECT_EQ(wrong.location.size(),
              server_->url("/" + md5 + "/" + kFileName + "?digest=wrong").size());

    EXPECT_EQ(Fetch(server_->productUrl("999")).status, 404) << "an unknown product";
}

TEST_F(PackageServerTest, ServesHeadRangesAndWholeFiles) {
    // The third argument asks for a HEAD: a length is reported and no body comes.
    FetchResult head = Fetch(fileUrl(), "", true);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.contentLength, static_cast<double>(kPackageSize));
    EXPECT_TRUE(head.body.empty());

    FetchResult whole = Fetch(fileUrl());
    EXPECT_EQ(whole.curlCode, CURLE_OK);
    EXPECT_EQ(whole.status, 200);
    EXPECT_TRUE(whole.body == bytes_) << "the whole package, byte for byte";

    struct RangeCase {
        const char* range;
        size_t first;
        size_t count;
    };
    // Ranges are inclusive, or open at the end. An end past the file is cut, so 1999990-2500000
    // yields the last 10 bytes.
    const RangeCase kRanges[] = {
        {"0-0", 0, 1},
        {"100-199", 100, 100},
        {"1999000-", 1999000, 1000},
        {"1999990-2500000", 1999990, 10},
    };
    for (const RangeCase& c : kRanges) {
        FetchResult part = Fetch(fileUrl(), c.range);
        EXPECT_EQ(part.status, 206) << c.range;
        EXPECT_TRUE(part.body == bytes_.substr(c.first, c.count)) << c.range;
    }
    // 2000000 is one past the last index, 1999999, so nothing of the range exists.
    EXPECT_EQ(Fetch(fileUrl(), "2000000-").status, 416) << "a range beyond the end";
    // The file is also served straight from the root, without a digest segment.
    EXPECT_EQ(Fetch(server_->url("/" + kFileName)).body.size(), kPackageSize)
        << "a file at the root, without digest segment";
    EXPECT_EQ(Fetch(server_->url("/abc/missing.exe")).status, 404);
    // A path with ".." is answered like a missing file.
    EXPECT_EQ(Fetch(server_->url("/abc/..")).status, 404);
}

TEST_F(PackageServerTest, QueryFaultsChangeOneAnswer) {
    struct Case {
        const char* query;
        int curlCode;
        long status;
        size_t bodyBytes;
    };
    // Each query changes only its own request. A status fault returns the text "injected status
    // 503\n". close_after and short end the body early, which curl reports as CURLE_PARTIAL_FILE.
    // long and rate still end with the whole file and CURLE_OK.
    const Case kCases[] = {
        {"?status=503", CURLE_OK, 503, std::string("injected status 503\n").size()},
        {"?close_after=1000", CURLE_PARTIAL_FILE, 200, 1000},
        {"?close_after=0", CURLE_PARTIAL_FILE, 200, 0},
        {"?short=10", CURLE_PARTIAL_FILE, 200, kPackageSize - 10},
        {"?long=10", CURLE_OK, 200, kPackageSize},
        {"?rate=4000000", CURLE_OK, 200, kPackageSize},
    };
    for (const Case& c : kCases) {
        FetchResult result = Fetch(fileUrl(c.query));
        EXPECT_EQ(result.curlCode, c.curlCode) << c.query;
        EXPECT_EQ(result.status, c.status) << c.query;
        EXPECT_EQ(result.body.size(), c.bodyBytes) << c.query;
    }
    // head_length changes only the length a HEAD reports, not what a GET delivers.
    FetchResult head = Fetch(fileUrl("?head_length=1048575"), "", true);
    EXPECT_EQ(head.contentLength, 1048575.0) << "HEAD announces the injected length";
    EXPECT_EQ(Fetch(fileUrl("?head_length=1048575")).body.size(), kPackageSize)
        << "GET still delivers the whole file";
}

TEST_F(PackageServerTest, AStalledBodyKeepsTheConnectionSilent) {
    // The final 1 limits this fetch far below the 60 s stall, so curl times out holding exactly
    // the 5000 bytes sent before it.
    FetchResult result = Fetch(fileUrl("?stall_after=5000&stall_seconds=60"), "", false, 1);
    EXPECT_EQ(result.curlCode, CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(result.body.size(), 5000u);
}

TEST_F(PackageServerTest, RulesApplyToTheirPathMethodAndNumberOfRequests) {
    std::string error;
    // The rules are dereferenced without a check, so both strings must parse.
    server_->addFault(*ParseFaultRule("path=/software/*&method=HEAD&times=1&status=404", &error));
    server_->addFault(*ParseFaultRule("method=GET&times=2&close_after=10", &error));

    // The product URL lies under /software/, so the HEAD rule hits it once; with its single use
    // spent, the second HEAD gets the normal 302.
    EXPECT_EQ(Fetch(server_->productUrl("355"), "", true).status, 404) << "first HEAD";
    EXPECT_EQ(Fetch(server_->productUrl("355"), "", true).status, 302) << "second HEAD";
    // A HEAD on the file path fails the first rule's path and the second rule's method, so it is
    // answered normally.
    EXPECT_EQ(Fetch(fileUrl(), "", true).contentLength, static_cast<double>(kPackageSize));
    // The GET rule has no path, so it hits the first two GETs of the file and then stops.
    EXPECT_EQ(Fetch(fileUrl()).body.size(), 10u) << "first GET";
    EXPECT_EQ(Fetch(fileUrl()).body.size(), 10u) << "second GET";
    EXPECT_EQ(Fetch(fileUrl()).body.size(), kPackageSize) << "third GET";
}

TEST_F(PackageServerTest, RulesCanMatchTheStartOfTheRange) {
    std::string error;
    // The first matching rule decides. A Range from byte 0 matches the fault-free "bytes=0-" and
    // never reaches the 503 rule. Any other Range starting "bytes=" gets 503, and a request
    // without Range matches neither.
    server_->addFault(*ParseFaultRule("range=bytes=0-", &error));  // passes untouched
    server_->addFault(*ParseFaultRule("range=bytes=&status=503", &error));
    EXPECT_EQ(Fetch(fileUrl(), "0-99").status, 206);
    EXPECT_EQ(Fetch(fileUrl(), "100-199").status, 503);
    EXPECT_EQ(Fetch(fileUrl()).status, 200) << "no Range header";
}

TEST_F(PackageServerTest, RequestLogShowsMethodPathAndRange) {
    Fetch(fileUrl(), "", true);
    Fetch(fileUrl(), "1000-");
    Fetch(server_->url("/nothing/here.exe"));
    std::vector<quibex::tools::RequestRecord> log = server_->requests();
    // One record per request, in order, including the 404.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].method, "HEAD");
    EXPECT_EQ(log[0].range, "");
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].path, "/" + Md5Hex(bytes_) + "/" + kFileName);
    EXPECT_EQ(log[1].range, "bytes=1000-");
    EXPECT_EQ(log[1].status, 206);
    EXPECT_EQ(log[2].status, 404);

    FetchResult listing = Fetch(server_->url("/_requests"));
    // /_requests shows each record as method, path, range and status separated by spaces.
    EXPECT_NE(listing.body.find("GET /" + Md5Hex(bytes_) + "/" + kFileName + " bytes=1000- 206"),
              std::string::npos)
        << listing.body;
    server_->clearRequests();
    EXPECT_TRUE(server_->requests().empty());
}

TEST(FaultRuleText, ParsesKnownKeysAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Keys may be separated by & or by commas, and values are checked. 42 is refused as a status,
    // a negative count is refused, POST is not an accepted method, digest takes only upper, and a
    // key without "=" is refused.
    const Case kCases[] = {
        {"status=503", true},
        {"path=/software/355,method=GET,times=1,close_after=100", true},
        {"range=bytes=1048576-&times=2&status=500", true},
        {"range=bytes=0-", true},
        {"stall_after=10&stall_seconds=3&rate=100&short=1&long=2&head_length=5", true},
        {"digest=upper", true},
        {"digest=lower", false},
        {"status=abc", false},
        {"status=42", false},
        {"close_after=-1", false},
        {"method=POST", false},
        {"colour=blue", false},
        {"status", false},
    };
    for (const Case& c : kCases) {
        std::string error;
        EXPECT_EQ(ParseFaultRule(c.text, &error).has_value(), c.valid) << c.text << ": " << error;
        if (!c.valid) {
            // Every refusal must also explain itself in `error`.
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
    std::string error;
    FaultRule rule = *ParseFaultRule("path=/a/*,method=GET,times=1,stall_after=7", &error);
    EXPECT_TRUE(rule.matches("GET", "/a/b.exe"));
    EXPECT_FALSE(rule.matches("HEAD", "/a/b.exe"));
    EXPECT_FALSE(rule.matches("GET", "/b/b.exe"));
    EXPECT_EQ(rule.fault.stallAfter, 7);
}

TEST(PackageServerTls, ServesHttpsWithASelfSignedCertificate) {
    // This test has no fixture, so curl is initialised here, with a folder of its own per pid.
    curl_global_init(CURL_GLOBAL_ALL);
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("package-server-tls-" + std::to_string(::getpid()));
    std::string bytes = WritePackage(folder / kFileName, 4096);
    std::string error;
    ASSERT_TRUE(
        quibex::tools::WriteSelfSignedCertificate(folder / "cert.pem", folder / "key.pem", &error))
        << error;
    {
        PackageServer server(folder,
                             quibex::tools::TlsFiles{folder / "cert.pem", folder / "key.pem"});
        server.start();
        // url() with no path is the server's base, here https on 127.0.0.1.
        EXPECT_EQ(server.url().rfind("https://127.0.0.1:", 0), 0u);
        FetchResult result = Fetch(server.url("/" + kFileName));
        EXPECT_EQ(result.curlCode, CURLE_OK);
        EXPECT_TRUE(result.body == bytes);
    }
    // Removed only after the block ends, once the server is gone.
    std::filesystem::remove_all(folder);
}

TEST(PackageServerProgram, PrintsItsPortFirstAndServes) {
    curl_global_init(CURL_GLOBAL_ALL);
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("package-server-program-" + std::to_string(::getpid()));
    std::string bytes = WritePackage(folder / kFileName, 1 << 20);
    {
        // Port 0 lets the program take any free port; its first output line reports the one it
        // got.
        BackgroundProcess server({BuiltProgram("tools/package-server/package-server"), "--root",
                                  folder.string(), "--port", "0", "--product", "355=" + kFileName,
                                  "--fault", "method=HEAD&times=1&status=500"});
        ASSERT_TRUE(server.waitForOutput("\n"));
        const std::string prefix = "listening on 127.0.0.1:";
        ASSERT_EQ(server.output().rfind(prefix, 0), 0u) << server.output();
        // The port is the text between the prefix and the first newline.
        std::string base =
            "http://127.0.0.1:" +
            server.output().substr(prefix.size(), server.output().find('\n') - prefix.size());
        EXPECT_EQ(Fetch(base + "/software/355", "", true).status, 500) << "the --fault rule";
        FetchResult redirect = Fetch(base + "/software/355");
        EXPECT_EQ(redirect.location, base + "/" + Md5Hex(bytes) + "/" + kFileName);
        EXPECT_TRUE(Fetch(redirect.location).body == bytes);
        server.kill(SIGTERM);
        // SIGTERM must lead to a clean exit with status 0.
        EXPECT_EQ(server.wait(), 0);
    }
    ProcessResult bad = RunProcess({BuiltProgram("tools/package-server/package-server"), "--root",
                                    folder.string(), "--fault", "colour=blue"});
    // A bad --fault rule makes the program exit with status 2 and name the unknown key on standard
    // error.
    EXPECT_EQ(bad.exitStatus, 2);
    EXPECT_NE(bad.err.find("unknown fault key"), std::string::npos) << bad.err;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quibex::test
