// What leaves the machine for the collector: only over verified TLS, and
// without the user's own folders in its texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AnalyticsWorld.h"
#include "analytics/sdk/PersonalFolders.h"
#include "analytics/sdk/RecordConsumer.h"
#include "package_server/TlsCertificate.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace quibex::test {
namespace {

using usage_analytics::HidePersonalFolders;
using usage_analytics::PropertiesNode;
using usage_analytics::RecordConsumer;
using usage_analytics::Sdk;

// A record text the collector accepts.
constexpr char kValidRecord[] =
    R"({"_track_id":123456789,"distinct_id":"d","event":"KtEventClick","lib":{"$lib":"cpp","$lib_method":"code","$lib_version":"0.9"},"properties":{},"time":1,"type":"track"})";

// Converts a wide platform path to UTF-8, so it can be spliced into the byte-string cases.
std::string Utf8(const std::wstring& text) {
    return platform::WideToMultiByte(text, platform::kCodePageUtf8);
}

// "{profile}" is the profile folder as a Windows path, "{profile-host}" as
// the host path; the home folder is /home/ann.
struct HideCase {
    // The input after its placeholders are filled.
    const char* text;
    // What HidePersonalFolders must return, also filled.
    const char* sent;
};

// The profile prefix becomes %USERPROFILE% and the home folder becomes ~. The Z: drive form of
// home matches in any case and with either slash; the host form is case-sensitive. A match needs a
// folder boundary, so /home/anna and "{profile}er" stay as they are. Text around the path,
// non-ASCII included, is kept.
const HideCase kHideCases[] = {
    {"{profile}\\Downloads\\QuibexSetup.exe", "%USERPROFILE%\\Downloads\\QuibexSetup.exe"},
    {"cannot write {profile}\\AppData\\x.ini: denied",
     "cannot write %USERPROFILE%\\AppData\\x.ini: denied"},
    {"{profile}", "%USERPROFILE%"},
    {"{profile-host}/AppData/Local", "%USERPROFILE%/AppData/Local"},
    {"/home/ann/.cache/quibex", "~/.cache/quibex"},
    {"Z:\\home\\ann\\Desktop", "~\\Desktop"},
    {"z:/HOME/ANN/Desktop", "~/Desktop"},
    {"/home/ann", "~"},
    {"/HOME/ANN/x", "/HOME/ANN/x"},  // host paths are case-sensitive
    {"/home/anna/x", "/home/anna/x"},
    {"{profile}er\\x", "{profile}er\\x"},
    {"安装到 {profile}\\下载 失败", "安装到 %USERPROFILE%\\下载 失败"},
    {"C:\\Program Files (x86)\\Quibex", "C:\\Program Files (x86)\\Quibex"},
    {"no path at all", "no path at all"},
    {"", ""},
};

class Privacy : public AnalyticsWorld {
protected:
    // HOME is pinned to the folder the cases assume; when the profile has no host path,
    // "/nonexistent" stands in so no case matches it.
    void SetUp() override {
        AnalyticsWorld::SetUp();
        setEnv("HOME", "/home/ann");
        profile_ = Utf8(platform::GetSpecialFolder(platform::SpecialFolder::Profile));
        profileHost_ =
            platform::ToHostPath(platform::GetSpecialFolder(platform::SpecialFolder::Profile))
                .value_or("/nonexistent");
    }
    // Replaces every occurrence of each mark, searching again from the start after each
    // replacement.
    std::string filled(std::string text) const {
        for (const auto& [mark, value] :
             {std::pair<std::string, std::string>{"{profile-host}", profileHost_},
              std::pair<std::string, std::string>{"{profile}", profile_}}) {
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
                text.replace(at, mark.size(), value);
            }
        }
        return text;
    }

    std::string profile_;
    std::string profileHost_;
};

TEST_F(Privacy, TextsNameTheUsersFoldersOnlyByPlaceholder) {
    // With an empty or very short profile path, the {profile} cases would no longer test a real
    // folder.
    ASSERT_GE(profile_.size(), 4u);
    for (const HideCase& c : kHideCases) {
        // Both sides are filled, so the expectations follow this machine's actual profile path.
        EXPECT_EQ(HidePersonalFolders(filled(c.text)), filled(c.sent)) << filled(c.text);
    }
}

// The hiding has happened by the time a record reaches the collector, for string properties and
// for each list element alike.
TEST_F(Privacy, TheCollectorReceivesThePlaceholders) {
    initSdk();
    PropertiesNode properties;
    ASSERT_TRUE(
        properties.SetString("kt_reason", filled("cannot write {profile}\\AppData\\x.ini")));
    properties.SetList("kt_paths", {"/home/ann/a", filled("{profile}\\b")});
    ASSERT_TRUE(Sdk::TrackEvent("KtEventClick", properties));
    ASSERT_TRUE(Sdk::FlushAll());
    const auto records = collector().Records();
    ASSERT_EQ(records.size(), 1u);
    const Json::Value record = ParseRecord(records[0].text);
    EXPECT_EQ(record["properties"]["kt_reason"].asString(),
              "cannot write %USERPROFILE%\\AppData\\x.ini");
    EXPECT_EQ(record["properties"]["kt_paths"][0].asString(), "~/a");
    EXPECT_EQ(record["properties"]["kt_paths"][1].asString(), "%USERPROFILE%\\b");
}

// The impostor serves HTTPS with a self-signed certificate, which the consumer refuses, so the
// record stays queued.
TEST_F(Privacy, UploadsGoOnlyToACollectorWhoseCertificateChecksOut) {
    const auto folder = sysroot() / "tls";
    std::filesystem::create_directories(folder);
    std::string error;
    ASSERT_TRUE(tools::WriteSelfSignedCertificate(folder / "cert.pem", folder / "key.pem", &error))
        << error;
    collector::CollectorOptions options;
    options.certificateFile = (folder / "cert.pem").string();
    options.privateKeyFile = (folder / "key.pem").string();
    collector::Collector impostor(options);
    // Start must report a positive result before the impostor is used.
    ASSERT_GT(impostor.Start(), 0);
    ASSERT_EQ(impostor.UploadUrl().rfind("https://", 0), 0u);

    RecordConsumer consumer(impostor.UploadUrl(), "");
    consumer.AddRecord(kValidRecord);
    EXPECT_FALSE(consumer.FlushAll()) << "a certificate nobody vouches for is refused";
    EXPECT_TRUE(impostor.Uploads().empty()) << "no batch got through the TLS handshake";
    EXPECT_EQ(consumer.QueueSize(), 1u) << "the record waits for the real collector";

    // The same record to the fixture's plain collector succeeds, so the refusal above came from
    // the certificate and not from the record.
    RecordConsumer plain(collector().UploadUrl(), "");
    plain.AddRecord(kValidRecord);
    EXPECT_TRUE(plain.FlushAll()) << "the same upload to a plain loopback collector goes out";
    impostor.Stop();
}

}  // namespace
}  // namespace quibex::test
