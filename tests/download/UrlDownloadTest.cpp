// The platform's URL download service against a real package server and
// real files of the machine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DownloadWorld.h"
#include "PackageFiles.h"
#include "package_server/TlsCertificate.h"
#include "platform/UrlDownload.h"

namespace quibex::test {
namespace {

using platform::HResult;

// One OnProgress call as it arrived, with a null text kept as an empty string.
struct Notice {
    uint32_t progress;
    uint32_t maximum;
    uint32_t status;
    std::wstring text;
};

// The caller's side of the service: keeps every notification and can cancel.
class RecordingCallback : public platform::BindStatusCallback {
public:
    // With cancelOnData, the first downloading-data notice is answered with kEAbort.
    explicit RecordingCallback(bool cancelOnData = false) : cancelOnData_(cancelOnData) {}
    virtual ~RecordingCallback() = default;

    // The callback lives on the test's stack, so these COM-style members do no reference counting.
    HResult QueryInterface() override { return platform::kENotImpl; }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    // Counts starts; FollowsRedirectsAndAnnouncesEachStep shows that answering kENotImpl does not
    // stop the download.
    HResult OnStartBinding(uint32_t, void*) override {
        ++starts;
        return platform::kENotImpl;
    }
    HResult GetPriority(int32_t*) override { return platform::kENotImpl; }
    HResult OnLowResource(uint32_t) override { return platform::kENotImpl; }
    HResult OnProgress(uint32_t progress, uint32_t maximum, uint32_t status,
                       const wchar_t* text) override {
        notices.push_back({progress, maximum, status, text != nullptr ? text : L""});
        // Returning kEAbort here is what CancelsWhenTheCallbackAborts expects the service to turn
        // into its own kEAbort result.
        if (cancelOnData_ && status == platform::kBindStatusDownloadingData) {
            return platform::kEAbort;
        }
        return platform::kSOk;
    }
    HResult OnStopBinding(HResult result, const wchar_t*) override {
        // Each stop is recorded, so the tests can check there was exactly one and with which
        // result.
        stopResults.push_back(result);
        return platform::kENotImpl;
    }
    // Fills in the caller's BindInfo even though the call answers kENotImpl.
    HResult GetBindInfo(uint32_t*, platform::BindInfo* info) override {
        info->codePage = 65001;
        return platform::kENotImpl;
    }
    HResult OnDataAvailable(uint32_t, uint32_t) override { return platform::kENotImpl; }
    HResult OnObjectAvailable(void*) override { return platform::kENotImpl; }
    HResult GetBindInfoEx(uint32_t*, platform::BindInfo*) override { return platform::kENotImpl; }

    // Keeps the notices of one status in arrival order, so progress can be checked as it rose.
    std::vector<Notice> with(uint32_t status) const {
        std::vector<Notice> found;
        for (const Notice& notice : notices) {
            if (notice.status == status) {
                found.push_back(notice);
            }
        }
        return found;
    }

    int starts = 0;
    std::vector<Notice> notices;
    std::vector<HResult> stopResults;

private:
    bool cancelOnData_;
};

class UrlDownloadTest : public DownloadWorld {
protected:
    std::filesystem::path target() const { return driveC() / "Quibex" / "target.exe"; }
    // The same file as target(), in the Windows form the service takes.
    const std::wstring kTarget = L"C:\\Quibex\\target.exe";
};

TEST_F(UrlDownloadTest, FollowsRedirectsAndAnnouncesEachStep) {
    // 1048576 + 17 = 1048593 bytes, the value every data notice must carry as its maximum and the
    // last one as its progress.
    std::string bytes = addPackage(1048576 + 17);
    RecordingCallback callback;
    EXPECT_EQ(platform::DownloadUrlToFile(productUrl(), kTarget, &callback), platform::kSOk);
    EXPECT_TRUE(ReadBytes(target()) == bytes);
    EXPECT_EQ(callback.starts, 1);
    EXPECT_EQ(callback.stopResults, (std::vector<HResult>{platform::kSOk}));
    std::vector<Notice> redirects = callback.with(platform::kBindStatusRedirecting);
    ASSERT_EQ(redirects.size(), 1u);
    // The product URL redirects to the package file, so exactly one redirect notice names that
    // file's URL.
    EXPECT_EQ(redirects[0].text, Widen(server().fileUrl(kPackageName)));
    ASSERT_EQ(callback.with(platform::kBindStatusBeginDownloadData).size(), 1u);
    std::vector<Notice> data = callback.with(platform::kBindStatusDownloadingData);
    ASSERT_FALSE(data.empty());
    // Progress must rise strictly from notice to notice, while the maximum stays the announced
    // length throughout.
    for (size_t i = 0; i < data.size(); ++i) {
        EXPECT_EQ(data[i].maximum, 1048576u + 17) << "the announced length is the maximum";
        if (i > 0) {
            EXPECT_GT(data[i].progress, data[i - 1].progress);
        }
    }
    EXPECT_EQ(data.back().progress, 1048576u + 17);
    EXPECT_EQ(callback.with(platform::kBindStatusEndDownloadData).size(), 1u);
}

TEST_F(UrlDownloadTest, FailuresLeaveTheTargetAsItWas) {
    struct Case {
        const char* query;
        HResult result;
    };
    // Each query is appended to the package URL as a fault rule: 404 and 410 both map to
    // resource-not-found; 503, a cut connection and a short body map to download failure.
    const Case kCases[] = {
        {"?status=404", platform::kInetEResourceNotFound},
        {"?status=410", platform::kInetEResourceNotFound},
        {"?status=503", platform::kInetEDownloadFailure},
        {"?close_after=5000", platform::kInetEDownloadFailure},
        {"?short=1", platform::kInetEDownloadFailure},
    };
    addPackage(200000);
    for (const Case& c : kCases) {
        // An earlier target is written before each case and must survive the failure unchanged.
        FreshMachine::writeFile(target(), "the earlier file");
        RecordingCallback callback;
        EXPECT_EQ(platform::DownloadUrlToFile(Widen(server().fileUrl(kPackageName) + c.query),
                                              kTarget, &callback),
                  c.result)
            << c.query;
        EXPECT_EQ(ReadBytes(target()), "the earlier file") << c.query;
        EXPECT_EQ(callback.stopResults, (std::vector<HResult>{c.result})) << c.query;
        // The folder must hold just the target, so a count of 1 shows no temporary file was left.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target().parent_path()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.query << ": no temporary file is left";
    }
}

TEST_F(UrlDownloadTest, CancelsWhenTheCallbackAborts) {
    addPackage(1048576);
    RecordingCallback callback(true);
    EXPECT_EQ(
        platform::DownloadUrlToFile(Widen(server().fileUrl(kPackageName)), kTarget, &callback),
        platform::kEAbort);
    // A cancelled download leaves neither the target nor any temporary file in its folder.
    EXPECT_FALSE(std::filesystem::exists(target()));
    EXPECT_TRUE(std::filesystem::is_empty(target().parent_path()));
}

TEST_F(UrlDownloadTest, ANoServerAddressCannotConnect) {
    // The port is read before the server stops, so the URL points at a loopback port nobody
    // listens on.
    int port = server().port();
    server().stop();
    RecordingCallback callback;
    EXPECT_EQ(platform::DownloadUrlToFile(
                  Widen("http://127.0.0.1:" + std::to_string(port) + "/x/" + kPackageName), kTarget,
                  &callback),
              platform::kInetECannotConnect);
    EXPECT_FALSE(std::filesystem::exists(target()));
}

TEST_F(UrlDownloadTest, FileAddressesNameWindowsPaths) {
    // The folder name holds a space, to test plain, percent-encoded and backslash spellings of it.
    std::string bytes = WritePackage(driveC() / "pkgs" / "a b" / "x.exe", 300000);
    struct Case {
        std::wstring url;
        HResult result;
    };
    const Case kCases[] = {
        {L"file:///C:/pkgs/a b/x.exe", platform::kSOk},
        {L"file:///C:/pkgs/a%20b/x.exe", platform::kSOk},
        {L"FILE:///C:\\pkgs\\a b\\x.exe", platform::kSOk},
        {L"file:///C:/pkgs/a b/missing.exe", platform::kInetEResourceNotFound},
        {L"file:///C:/pkgs/a b", platform::kInetEResourceNotFound},
    };
    for (const Case& c : kCases) {
        // Removed before each case, so the existence check below reflects this case only.
        std::filesystem::remove(target());
        RecordingCallback callback;
        EXPECT_EQ(platform::DownloadUrlToFile(c.url, kTarget, &callback), c.result);
        EXPECT_EQ(std::filesystem::exists(target()), c.result == platform::kSOk);
        if (c.result == platform::kSOk) {
            EXPECT_TRUE(ReadBytes(target()) == bytes);
            // For a file address, the maximum is the file's size, 300000.
            EXPECT_EQ(callback.with(platform::kBindStatusDownloadingData).back().maximum, 300000u);
        }
    }
}

TEST_F(UrlDownloadTest, HttpsVerifiesTheServerAgainstTheTrustedCertificates) {
    // The plain server is stopped and a TLS server over the same folder takes over, living until
    // the end of the test.
    server().stop();
    std::filesystem::path folder = sysroot() / "server";
    std::string error;
    ASSERT_TRUE(
        quibex::tools::WriteSelfSignedCertificate(folder / "cert.pem", folder / "key.pem", &error));
    std::string bytes = addPackage(100000);
    quibex::tools::PackageServer tlsServer(
        folder, quibex::tools::TlsFiles{folder / "cert.pem", folder / "key.pem"});
    tlsServer.start();
    const std::wstring url = Widen(tlsServer.fileUrl(kPackageName));

    // Pointing the trust store at a file that does not exist leaves the self-signed certificate
    // unverifiable, so the download must fail.
    setEnv("SSL_CERT_FILE", (sysroot() / "no-such-store.pem").string());
    RecordingCallback untrusted;
    EXPECT_NE(platform::DownloadUrlToFile(url, kTarget, &untrusted), platform::kSOk)
        << "an unknown certificate is refused";
    EXPECT_FALSE(std::filesystem::exists(target()));

    // With the store set to the server's own certificate, the same URL must succeed.
    setEnv("SSL_CERT_FILE", (folder / "cert.pem").string());
    RecordingCallback trusted;
    EXPECT_EQ(platform::DownloadUrlToFile(url, kTarget, &trusted), platform::kSOk);
    EXPECT_TRUE(ReadBytes(target()) == bytes);
}

}  // namespace
}  // namespace quibex::test
