// Records built by the library's operations, as they stand in the queue.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AnalyticsWorld.h"
#include "analytics/sdk/RecordText.h"
#include "platform/Time.h"

namespace quibex::test {
namespace {

using usage_analytics::PropertiesNode;
using usage_analytics::RecordType;
using usage_analytics::Sdk;

// seen_ counts records already handed out by onlyNewRecord, so each call checks that exactly one
// more record was queued since the previous call.
class Records : public AnalyticsWorld {
protected:
    // The one record queued since the last call.
    Json::Value onlyNewRecord() {
        const auto records = queued();
        EXPECT_EQ(records.size(), seen_ + 1) << "exactly one record should have been queued";
        // On a count mismatch, it returns a null value after the failed expectation instead of
        // indexing past the queue.
        if (records.size() != seen_ + 1) {
            return Json::Value();
        }
        // Parses the next unseen record and advances seen_.
        return ParseRecord(records[seen_++]);
    }
    // The raw text of the newest record, used where parsing would hide key order or escapes; the
    // queue must not be empty.
    std::string lastRecordText() { return queued().back(); }
    std::size_t seen_ = 0;
};

TEST_F(Records, EventRecordHasEveryFieldInByteOrder) {
    initSdk("device-1");
    PropertiesNode properties;
    EXPECT_TRUE(properties.SetString("kt_task_name", "download"));
    properties.SetNumber("kt_progress", 0.5);
    // The record's time must fall between the two readings taken around the call.
    const int64_t before = platform::UnixTimeMilliseconds();
    ASSERT_TRUE(Sdk::TrackEvent("KtEventTask", properties));
    const int64_t after = platform::UnixTimeMilliseconds();

    const std::string text = lastRecordText();
    // The text must start with the _track_id key, which comes first in byte order.
    EXPECT_EQ(text.rfind("{\"_track_id\":", 0), 0u) << text;
    EXPECT_EQ(TopLevelKeys(text), (std::vector<std::string>{"_track_id", "distinct_id", "event",
                                                            "lib", "properties", "time", "type"}));
    EXPECT_NE(text.find(R"("lib":{"$lib":"cpp","$lib_method":"code","$lib_version":"0.9"})"),
              std::string::npos);
    // The super properties $lib and $lib_version are merged with the event's own keys into one
    // object, sorted by bytes.
    EXPECT_NE(
        text.find(
            R"("properties":{"$lib":"cpp","$lib_version":"0.9","kt_progress":0.5,"kt_task_name":"download"})"),
        std::string::npos)
        << "super properties and the event's own, keys in byte order: " << text;
    EXPECT_EQ(text.find(' '), std::string::npos) << "compact form, no spaces";

    const Json::Value record = onlyNewRecord();
    EXPECT_EQ(record["distinct_id"].asString(), "device-1");
    EXPECT_EQ(record["event"].asString(), "KtEventTask");
    EXPECT_EQ(record["type"].asString(), "track");
    EXPECT_TRUE(record["_track_id"].isIntegral());
    EXPECT_GE(record["_track_id"].asInt64(), 0);
    // The track id must stay within the same bound that the TrackId test checks.
    EXPECT_LE(record["_track_id"].asInt64(), 989989999);
    EXPECT_GE(record["time"].asInt64(), before);
    EXPECT_LE(record["time"].asInt64(), after);
    EXPECT_FALSE(record.isMember("project"));
    EXPECT_FALSE(record.isMember("original_id"));
    // The SDK was started without a login flag, so the flag is absent.
    EXPECT_FALSE(record["properties"].isMember("$is_login_id"));
}

struct EventNameCase {
    std::string name;
    bool recorded;
    const char* message;
};

// A name is accepted only when it is non-empty, at most 100 bytes long and does not start with a
// digit; a leading '$' or '_' is allowed. Each refusal prints its message to stderr and queues
// nothing.
TEST_F(Records, EventNamesAreChecked) {
    initSdk();
    const EventNameCase kCases[] = {
        {std::string(100, 'e'), true, ""},
        {std::string(101, 'e'), false, "The Event Name is empty or too long, max length is 100\n"},
        {"", false, "The Event Name is empty or too long, max length is 100\n"},
        {"2ndEvent", false, "The Event Name need to be a valid variable name.\n"},
        {"$AppStart", true, ""},
        {"_internal", true, ""},
    };
    // Counts the accepted names so far, since only those add a record to the queue.
    std::size_t expected = 0;
    for (const EventNameCase& c : kCases) {
        bool built = false;
        const std::string err =
            StderrOf([&] { built = Sdk::TrackEvent(c.name, PropertiesNode()); });
        EXPECT_EQ(built, c.recorded) << "event name of " << c.name.size() << " bytes";
        EXPECT_EQ(err, c.message);
        expected += c.recorded ? 1 : 0;
        EXPECT_EQ(queued().size(), expected) << "event name " << c.name;
    }
}

// A string $project is lifted out of the properties into a top-level "project" key.
TEST_F(Records, ProjectMovesOutOfTheProperties) {
    initSdk();
    PropertiesNode properties;
    EXPECT_TRUE(properties.SetString("$project", "quibex_beta"));
    properties.SetNumber("kt_step", int32_t{4});
    // Calls BuildRecord directly with the profile_set type, a distinct id and an empty original
    // id.
    ASSERT_TRUE(Sdk::BuildRecord(RecordType::kProfileSet, "", properties, "device-1", ""));
    const Json::Value record = onlyNewRecord();
    EXPECT_EQ(record["project"].asString(), "quibex_beta");
    EXPECT_EQ(record["properties"].getMemberNames(), (std::vector<std::string>{"kt_step"}));

    PropertiesNode empty;
    // SetString accepts the empty string, but the record then has no project key.
    EXPECT_TRUE(empty.SetString("$project", ""));
    ASSERT_TRUE(Sdk::TrackEvent("KtEventClick", empty));
    EXPECT_FALSE(onlyNewRecord().isMember("project")) << "an empty project is left out";

    PropertiesNode wrong;
    wrong.SetNumber("$project", 7.0);
    // A number under $project makes TrackEvent fail; seen_ is not advanced, so the queue size must
    // still equal it.
    const std::string err = StderrOf([&] { EXPECT_FALSE(Sdk::TrackEvent("KtEventClick", wrong)); });
    EXPECT_EQ(err, "The property '$project' should be String type.\n");
    EXPECT_EQ(queued().size(), seen_) << "a $project that is not a string drops the record";
}

TEST_F(Records, TimeComesFromTheDateTimeProperty) {
    initSdk();
    PropertiesNode properties;
    // $time becomes the record's time in milliseconds: 1700000000 × 1000 + 250 = 1700000000250.
    // The key is then removed from the properties.
    properties.SetDateTime("$time", 1700000000, 250);
    properties.SetBool("kt_flag", true);
    ASSERT_TRUE(Sdk::TrackEvent("KtEventView", properties));
    const Json::Value record = onlyNewRecord();
    EXPECT_EQ(record["time"].asInt64(), 1700000000250);
    EXPECT_FALSE(record["properties"].isMember("$time"));
    EXPECT_TRUE(record["properties"]["kt_flag"].asBool());

    PropertiesNode wrong;
    // A string $time is refused even when it holds digits.
    EXPECT_TRUE(wrong.SetString("$time", "1700000000"));
    const std::string err = StderrOf([&] { EXPECT_FALSE(Sdk::TrackEvent("KtEventView", wrong)); });
    EXPECT_EQ(err, "The property '$time' should be DateTime type.\n");
    EXPECT_EQ(queued().size(), seen_);
}

struct ProfileCase {
    const char* type;
    // Runs one profile call and returns its result.
    std::function<bool()> operation;
    // The exact properties object expected, braces included.
    const char* properties;  // the record's properties
};

// Each profile call queues one record of its own type. Increments take integers and doubles, and
// append wraps the value in a one-element list.
TEST_F(Records, ProfileRecordsHaveNoEventAndNoSuperProperties) {
    initSdk("device-7");
    const ProfileCase kCases[] = {
        {"profile_set", [] { return Sdk::SetProfile("kt_vip", int32_t{3}); }, R"({"kt_vip":3})"},
        {"profile_set", [] { return Sdk::SetProfile("kt_city", std::string("Shenzhen")); },
         R"({"kt_city":"Shenzhen"})"},
        {"profile_set", [] { return Sdk::SetProfile("kt_score", 1.5); }, R"({"kt_score":1.5})"},
        {"profile_set_once", [] { return Sdk::SetProfileOnce("kt_first", std::string("yes")); },
         R"({"kt_first":"yes"})"},
        {"profile_set_once", [] { return Sdk::SetProfileOnce("kt_n", int32_t{1}); },
         R"({"kt_n":1})"},
        {"profile_set_once", [] { return Sdk::SetProfileOnce("kt_r", 0.25); }, R"({"kt_r":0.25})"},
        {"profile_increment", [] { return Sdk::IncrementProfile("kt_runs", int32_t{1}); },
         R"({"kt_runs":1})"},
        {"profile_increment", [] { return Sdk::IncrementProfile("kt_hours", 2.5); },
         R"({"kt_hours":2.5})"},
        {"profile_append", [] { return Sdk::AppendProfile("kt_tags", std::string("beta")); },
         R"({"kt_tags":["beta"]})"},
    };
    for (const ProfileCase& c : kCases) {
        ASSERT_TRUE(c.operation()) << c.type;
        const std::string text = lastRecordText();
        const Json::Value record = onlyNewRecord();
        EXPECT_EQ(record["type"].asString(), c.type);
        EXPECT_FALSE(record.isMember("event")) << "a profile record never has an event: " << text;
        EXPECT_FALSE(record.isMember("original_id"));
        EXPECT_EQ(record["distinct_id"].asString(), "device-7");
        // The expected text includes both braces, so the properties object must match exactly;
        // this also shows that no super properties such as $lib were added.
        EXPECT_NE(text.find(std::string("\"properties\":") + c.properties), std::string::npos)
            << text;
    }
}

TEST_F(Records, SignUpSwitchesTheIdentity) {
    initSdk("anonymous-1");
    ASSERT_TRUE(Sdk::TrackSignUp("user-42"));
    const std::string text = lastRecordText();
    // original_id falls between lib and properties in byte order.
    EXPECT_EQ(TopLevelKeys(text),
              (std::vector<std::string>{"_track_id", "distinct_id", "event", "lib", "original_id",
                                        "properties", "time", "type"}));
    const Json::Value signUp = onlyNewRecord();
    EXPECT_EQ(signUp["type"].asString(), "track_signup");
    EXPECT_EQ(signUp["event"].asString(), "$SignUp");
    EXPECT_EQ(signUp["distinct_id"].asString(), "user-42");
    EXPECT_EQ(signUp["original_id"].asString(), "anonymous-1");
    EXPECT_FALSE(signUp["properties"].isMember("$is_login_id"))
        << "the sign-up itself is built before the login flag is set";

    // After the sign-up, the instance keeps the new id and the login flag.
    EXPECT_EQ(Sdk::DistinctId(), "user-42");
    EXPECT_TRUE(Sdk::IsLoginId());
    ASSERT_TRUE(Sdk::TrackEvent("KtEventClick", PropertiesNode()));
    ASSERT_TRUE(Sdk::SetProfile("kt_vip", int32_t{1}));
    const auto records = queued();
    ASSERT_EQ(records.size(), 3u);
    // Starts at 1 to skip the sign-up record, which has no flag.
    for (std::size_t i = 1; i < records.size(); ++i) {
        const Json::Value later = ParseRecord(records[i]);
        EXPECT_EQ(later["distinct_id"].asString(), "user-42");
        EXPECT_TRUE(later["properties"]["$is_login_id"].asBool())
            << "every later record carries the login flag: " << records[i];
    }
}

TEST_F(Records, LoginFlagGivenAtStart) {
    // The second argument starts the SDK already logged in, so even profile records carry
    // $is_login_id.
    initSdk("user-9", true);
    ASSERT_TRUE(Sdk::IncrementProfile("kt_runs", int32_t{1}));
    EXPECT_TRUE(onlyNewRecord()["properties"]["$is_login_id"].asBool());
}

// TrackInstall sends KtEventActivity with $ios_install_source set to an empty string, and then
// merges the given properties over it.
TEST_F(Records, InstallEventCarriesItsSourceKey) {
    initSdk();
    PropertiesNode properties;
    EXPECT_TRUE(properties.SetString("kt_channel", "web"));
    ASSERT_TRUE(Sdk::TrackInstall(properties));
    Json::Value record = onlyNewRecord();
    EXPECT_EQ(record["event"].asString(), "KtEventActivity");
    EXPECT_EQ(record["properties"]["$ios_install_source"].asString(), "");
    EXPECT_EQ(record["properties"]["kt_channel"].asString(), "web");

    PropertiesNode over;
    EXPECT_TRUE(over.SetString("$ios_install_source", "store"));
    ASSERT_TRUE(Sdk::TrackInstall(over));
    record = onlyNewRecord();
    EXPECT_EQ(record["properties"]["$ios_install_source"].asString(), "store")
        << "the given properties are merged over the source key";
}

// Super properties start as the two lib keys. Merged presets join every event, the event's own
// keys win on clashes, and a reset returns to the lib keys alone.
TEST_F(Records, SuperPropertiesAreCopiedIntoEvents) {
    initSdk();
    EXPECT_EQ(Sdk::SuperProperties().ToJson(), R"({"$lib":"cpp","$lib_version":"0.9"})");
    PropertiesNode preset;
    EXPECT_TRUE(preset.SetString("$os", "Windows"));
    EXPECT_TRUE(preset.SetString("kt_app_id", "Quibex"));
    Sdk::MergeSuperProperties(preset);

    PropertiesNode own;
    EXPECT_TRUE(own.SetString("kt_app_id", "Override"));
    ASSERT_TRUE(Sdk::TrackEvent("KtEventLaunch", own));
    const Json::Value record = onlyNewRecord();
    EXPECT_EQ(record["properties"]["$os"].asString(), "Windows");
    EXPECT_EQ(record["properties"]["$lib"].asString(), "cpp");
    EXPECT_EQ(record["properties"]["kt_app_id"].asString(), "Override")
        << "the event's own properties win over super properties";

    Sdk::ResetSuperProperties();
    EXPECT_EQ(Sdk::SuperProperties().ToJson(), R"({"$lib":"cpp","$lib_version":"0.9"})");
}

TEST_F(Records, RefusedStringDoesNotStopTheRecord) {
    initSdk();
    PropertiesNode properties;
    (void)StderrOf([&] { EXPECT_FALSE(properties.SetString("kt_big", std::string(8193, 'b'))); });
    EXPECT_TRUE(properties.SetString("kt_quote", "a\"b\tc"));
    // The refused key does not block the record; the record just goes out without it.
    ASSERT_TRUE(Sdk::TrackEvent("KtEventFile", properties));
    const std::string text = lastRecordText();
    const Json::Value record = onlyNewRecord();
    EXPECT_FALSE(record["properties"].isMember("kt_big"));
    EXPECT_EQ(record["properties"]["kt_quote"].asString(), "a\"b\tc");
    EXPECT_NE(text.find(R"("kt_quote":"a\"b\tc")"), std::string::npos)
        << "the double quote and the tab are written with backslash escapes: " << text;
}

TEST_F(Records, StartAndIdentityRules) {
    // An empty distinct id is refused, and so is one over 255 bytes; a refused start creates no
    // instance.
    std::string err = StderrOf(
        [&] { EXPECT_FALSE(Sdk::Init(kStorageFolder, collector().UploadUrl(), "", false)); });
    EXPECT_EQ(err, "The Distinct ID is empty.\n");
    EXPECT_EQ(Sdk::Instance(), nullptr) << "a refused start leaves no instance";
    err = StderrOf([&] {
        EXPECT_FALSE(
            Sdk::Init(kStorageFolder, collector().UploadUrl(), std::string(256, 'd'), false));
    });
    EXPECT_EQ(err, "The Distinct ID is too long, max length is 255.\n");

    // Without an instance every operation is a silent no-op.
    EXPECT_FALSE(Sdk::TrackEvent("KtEventClick", PropertiesNode()));
    EXPECT_FALSE(Sdk::TrackSignUp("user"));
    EXPECT_FALSE(Sdk::SetProfile("kt_vip", int32_t{1}));
    EXPECT_FALSE(Sdk::FlushAll());
    Sdk::MergeSuperProperties(PropertiesNode());
    EXPECT_EQ(Sdk::DistinctId(), "");

    // A second Init returns true but keeps the first id and ignores the new login flag.
    initSdk("first");
    ASSERT_TRUE(Sdk::Init(kStorageFolder, collector().UploadUrl(), "second", true))
        << "a second start succeeds";
    EXPECT_EQ(Sdk::DistinctId(), "first") << "and leaves the instance as it was";
    EXPECT_FALSE(Sdk::IsLoginId());

    // A track_signup record needs an original id, so an empty one is refused.
    err = StderrOf([&] {
        EXPECT_FALSE(
            Sdk::BuildRecord(RecordType::kTrackSignup, "$SignUp", PropertiesNode(), "user", ""));
    });
    EXPECT_EQ(err, "The Original ID is empty.\n");
}

// 1000 times spaced 7 ms apart. Each id must lie in [0, 989989999] and end in the time's last four
// digits; for example, a time ending in 0007 gives an id ending in 0007.
TEST(TrackId, NineDigitsAtMost) {
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = 1700000000000 + i * 7;
        const int64_t id = usage_analytics::NextTrackId(now);
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 989989999);
        EXPECT_EQ(id % 10000, now % 10000) << "the last four digits come from the time";
    }
}

}  // namespace
}  // namespace quibex::test
