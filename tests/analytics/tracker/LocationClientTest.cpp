// The location client against a real loopback service: the signed request,
// the reply members, retries and stopping.
#include <gtest/gtest.h>
#include "Md5.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Collector.h"
#include "FreshMachine.h"
#include "analytics/tracker/KtLocationTime.h"

namespace quibex::test {
using namespace kelto::usage;

namespace {

using namespace std::chrono_literals;
using quibex::test::FreshMachine;

// A reply body, whether ParseReply accepts it, and the fields it should leave behind.
struct ReplyCase {
    const char* body;
    bool accepted;
    LocationInfo expected;
};
// Members with string values fill their fields. Numbers or null leave the field empty without
// refusing the reply. A reply with no country member, an array, truncated JSON or an empty body is
// refused, and a refused reply leaves every field empty.
const ReplyCase kReplyCases[] = {
    {R"({"ip":"1.2.3.4","country":"中国","country_code":"CN","province":"广东","city":"深圳"})",
     true,
     {"1.2.3.4", "中国", "CN", "广东", "深圳"}},
    {R"({"ip":"1.2.3.4","country":"CN","country_code":"CN","province":44,"city":"X"})",
     true,
     {"1.2.3.4", "CN", "CN", "", "X"}},
    {R"({"ip":"5.6.7.8","city":"Paris","extra":true,"country":null})",
     true,
     {"5.6.7.8", "", "", "", "Paris"}},
    {R"({"ip":"1.2.3.4","city":"nowhere"})", false, {}},
    {R"(["country"])", false, {}},
    {R"({"country": )", false, {}},
    {"", false, {}},
};

TEST(LocationReplies, StringMembersFillTheirFields) {
    for (const ReplyCase& c : kReplyCases) {
        LocationInfo location;
        EXPECT_EQ(KtLocationTime::ParseReply(c.body, &location), c.accepted) << c.body;
        EXPECT_EQ(location.ip, c.expected.ip) << c.body;
        EXPECT_EQ(location.country, c.expected.country) << c.body;
        EXPECT_EQ(location.countryCode, c.expected.countryCode) << c.body;
        EXPECT_EQ(location.province, c.expected.province) << c.body;
        EXPECT_EQ(location.city, c.expected.city) << c.body;
    }
}

TEST(LocationReplies, AReplyNestedTooDeepIsRefusedWithoutACrash) {
    // 5000 nested arrays have to be refused without exhausting the stack, whether alone or as the
    // value of country.
    const std::string nested = std::string(5000, '[') + "\"country\"" + std::string(5000, ']');
    LocationInfo location;
    EXPECT_FALSE(KtLocationTime::ParseReply(nested, &location));
    EXPECT_FALSE(KtLocationTime::ParseReply("{\"country\":" + nested + "}", &location));
    EXPECT_TRUE(location.country.empty());
}

// The 32 characters are a lowercase MD5 hex digest. Only the time text varies between calls, so
// the same second always gives the same credential.
TEST(LocationCredential, IsTheDigestOfPathSecretAndSecond) {
    const std::string credential = KtLocationTime::Credential("1700000000");
    EXPECT_EQ(credential.size(), 32u);
    EXPECT_EQ(credential, KtLocationTime::Credential("1700000000"))
        << "the same second signs the same";
    EXPECT_NE(credential, KtLocationTime::Credential("1700000001"));
    for (char c : credential) {
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << credential;
    }
}

// The collector answering as the location service, checking each request's
// credential against the application's secret.
constexpr const char* kAppSecret = "Qx2yXd7Re3Yo2Qy1";

// Starts a Collector acting as the location service and points QUIBEX_LOCATION_URL at it. Every
// request the client sends is recorded there and checked against the secret.
class LocationService : public FreshMachine {
protected:
    void StartService(int status, const std::string& reply) {
        quibex::collector::CollectorOptions options;
        options.locationReply = reply;
        options.locationStatus = status;
        options.locationSecret = kAppSecret;
        collector_ = std::make_unique<quibex::collector::Collector>(options);
        // Start must return a positive value, or the fixture stops.
        ASSERT_GT(collector_->Start(), 0);
        setEnv("QUIBEX_LOCATION_URL", collector_->LocationUrl());
    }

    std::vector<quibex::collector::LocationRequestSeen> Requests() const {
        return collector_->LocationRequests();
    }

    // Checks every 10 ms for up to 1000 rounds, about ten seconds, then makes one last check.
    bool WaitFor(const std::function<bool()>& condition) {
        for (int i = 0; i < 1000; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return condition();
    }

    // The client is stopped before the collector is destroyed, so no request is in flight while
    // the service goes away.
    void TearDown() override {
        KtLocationTime::stop();
        collector_.reset();
        FreshMachine::TearDown();
    }

    std::unique_ptr<quibex::collector::Collector> collector_;
};

TEST_F(LocationService, AnswerFillsAllFiveFieldsFromOneSignedRequest) {
    StartService(200, R"({"ip":"203.0.113.7","country":"中国","country_code":"CN",)"
                      R"("province":"浙江","city":"杭州"})");
    // The variable already carries a path, so ServiceUrl returns it unchanged (see the address
    // test below).
    EXPECT_EQ(KtLocationTime::ServiceUrl(), collector_->LocationUrl());
    KtLocationTime::start();
    LocationInfo location;
    ASSERT_TRUE(WaitFor([&] { return KtLocationTime::hasLocation(&location); }))
        << "the service's answer must arrive";
    EXPECT_EQ(location.ip, "203.0.113.7");
    EXPECT_EQ(location.country, "中国");
    EXPECT_EQ(location.countryCode, "CN");
    EXPECT_EQ(location.province, "浙江");
    EXPECT_EQ(location.city, "杭州");

    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u) << "an answered lookup asks once";
    EXPECT_EQ(requests[0].contentType, "application/json");
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_EQ(requests[0].answer, 200) << "the collector accepted the credential";
    // The credential is the MD5 hex of the service path, "&&", the secret, "&", and the time the
    // request carried.
    EXPECT_EQ(requests[0].credential,
              quibex::tools::Md5Hex("/api/location_and_time&&" + std::string(kAppSecret) + "&" +
                                    requests[0].time));
    EXPECT_EQ(requests[0].credential, KtLocationTime::Credential(requests[0].time));

    // A client that already holds a location sends nothing more. The 200 ms wait gives any stray
    // request time to arrive.
    KtLocationTime::start();  // a held location: nothing more to ask
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(LocationService, NumericProvinceStillCountsAsAnAnswer) {
    StartService(200, R"({"ip":"198.51.100.1","country":"JP","province":13,"city":"Tokyo"})");
    KtLocationTime::start();
    LocationInfo location;
    ASSERT_TRUE(WaitFor([&] { return KtLocationTime::hasLocation(&location); }));
    EXPECT_EQ(location.province, "");
    EXPECT_EQ(location.city, "Tokyo");
    EXPECT_EQ(location.countryCode, "");
}

TEST_F(LocationService, ReplyWithoutCountryIsNoAnswerAndStopEndsTheWaitAtOnce) {
    StartService(200, R"({"ip":"198.51.100.1","city":"Tokyo"})");
    KtLocationTime::start();
    ASSERT_TRUE(WaitFor([&] { return !Requests().empty(); }));
    // No country member means no answer, so the client is now in its five-second pause before
    // retrying.
    std::this_thread::sleep_for(300ms);  // well inside the 5-second pause before the retry
    EXPECT_FALSE(KtLocationTime::hasLocation(nullptr));

    const auto before = std::chrono::steady_clock::now();
    // stop has to wake the pause. Waiting it out would take about five seconds, which the bound
    // below rules out.
    KtLocationTime::stop();
    const auto took = std::chrono::steady_clock::now() - before;
    // The retry pause is 5 seconds; a stop that waited it out took far longer.
    EXPECT_LT(took, 3s) << "stop must leave the retry pause early";
    EXPECT_EQ(Requests().size(), 1u);
    // After stop, the client reports no location at all.
    EXPECT_FALSE(KtLocationTime::hasLocation(nullptr)) << "a stopped client is released";
}

TEST_F(LocationService, FailingServiceIsAskedAgainAfterThePause) {
    // The body would be accepted, but status 500 counts as no answer and is retried.
    StartService(500, R"({"ip":"1.1.1.1","country":"X"})");
    KtLocationTime::start();
    ASSERT_TRUE(WaitFor([&] { return Requests().size() >= 2; }))
        << "a status 500 counts as no answer and is retried";
    EXPECT_FALSE(KtLocationTime::hasLocation(nullptr));
    const auto requests = Requests();
    // The retry comes only after the pause, so it signs a later second and carries a different
    // credential.
    EXPECT_NE(requests[0].time, requests[1].time) << "a retry signs a later second";
}

class LocationServiceAddress : public FreshMachine {};

// Without the variable, the built-in host is used. A bare origin gets the service path appended,
// and a URL that already has a path is kept as given.
TEST_F(LocationServiceAddress, BuiltInHostUnlessTheVariableNamesAnother) {
    EXPECT_EQ(KtLocationTime::ServiceUrl(),
              "https://location.quibex.invalid/api/location_and_time");
    setEnv("QUIBEX_LOCATION_URL", "http://127.0.0.1:8125");
    EXPECT_EQ(KtLocationTime::ServiceUrl(), "http://127.0.0.1:8125/api/location_and_time");
    setEnv("QUIBEX_LOCATION_URL", "http://127.0.0.1:8125/other/path");
    EXPECT_EQ(KtLocationTime::ServiceUrl(), "http://127.0.0.1:8125/other/path");
}

}  // namespace
}  // namespace quibex::test
