// The collector itself: what it accepts, what it refuses, what it stores.

#include <gtest/gtest.h>

#include "Md5.h"

#include <cstdio>
#include <string>

#include "AnalyticsWorld.h"
#include "ProcessRunner.h"
#include "analytics/sdk/EncodeBody.h"
#include "analytics/sdk/HttpPoster.h"

namespace quibex::test {
namespace {

using usage_analytics::HttpPoster;
using usage_analytics::HttpResponse;

// The lib object in the form the collector accepts; a copy of it with $lib_method removed is one
// of the refused cases below.
const std::string kLib = R"("lib":{"$lib":"cpp","$lib_method":"code","$lib_version":"0.9"})";
// A complete track record the collector accepts. The other records here are built from it by
// Replace, so each Replace search text must occur in it exactly as spelled here.
const std::string kTrack =
    R"({"_track_id":123456789,"distinct_id":"d-1","event":"KtEventClick",)" + kLib +
    R"(,"properties":{"kt_n":1,"kt_s":"x"},"time":1700000000000,"type":"track"})";

// A failed compression counts as a test failure, but whatever was produced is still returned, so
// the remaining cases still run.
std::string Gzipped(const std::string& text) {
    std::string compressed;
    EXPECT_TRUE(usage_analytics::GzipCompress(text, &compressed));
    return compressed;
}

// The bytes become the data_list value: Base64 first, then URL-encoded so '+', '/' and '=' survive
// form decoding. With gzipFlag, '&gzip=1' is appended. The bytes need not be gzip, which lets the
// cases pair plain JSON with the flag.
std::string Body(const std::string& bytes, bool gzipFlag) {
    return "data_list=" + usage_analytics::UrlEncode(usage_analytics::Base64Encode(bytes)) +
           (gzipFlag ? "&gzip=1" : "");
}

// Talks to the world's collector directly, without creating the library's instance.
class CollectorChecks : public AnalyticsWorld {
protected:
    // Posts with no content type and no extra headers. An empty project gives an upload URL that
    // the collector refuses, as the last check of BodyForms expects.
    HttpResponse post(const std::string& body, const std::string& project = "pc") {
        return HttpPoster().Post(collector().UploadUrl(project), body, "", {});
    }
};

// One upload body, the status expected for it, and how many records that upload adds to the
// collector's store.
struct BodyCase {
    const char* what;
    std::string body;
    int status;
    std::size_t stored;
};

// All cases share one collector, so the store is checked against a running total. The first three
// cases give 1 + 1 + 2 = 4, and each refused case after them must leave the total at 4.
TEST_F(CollectorChecks, BodyForms) {
    // Gzip is recognised without the flag, but plain JSON with the flag is refused. Raw Base64
    // whose plus signs are not escaped is still accepted.
    const BodyCase kCases[] = {
        {"gzip with the flag", Body(Gzipped("[" + kTrack + "]"), true), 200, 1},
        {"gzip without the flag", Body(Gzipped("[" + kTrack + "]"), false), 200, 1},
        {"plain JSON without the flag", Body("[" + kTrack + "," + kTrack + "]", false), 200, 2},
        {"plain JSON with the flag", Body("[" + kTrack + "]", true), 400, 0},
        {"raw Base64 plus signs",
         "data_list=" + usage_analytics::Base64Encode(Gzipped("[" + kTrack + "]")) + "&gzip=1", 200,
         1},
        {"no data_list", "gzip=1", 400, 0},
        {"not Base64", "data_list=%%%&gzip=1", 400, 0},
        {"Base64 with a bad length", "data_list=QUJD%3D%3D&gzip=1", 400, 0},
        {"truncated gzip", Body(Gzipped("[" + kTrack + "]").substr(0, 20), true), 400, 0},
        {"not JSON", Body(Gzipped("[{"), true), 400, 0},
        {"an object, not an array", Body(Gzipped(kTrack), true), 400, 0},
        {"an empty array", Body(Gzipped("[]"), true), 400, 0},
    };
    std::size_t total = 0;
    for (const BodyCase& c : kCases) {
        const HttpResponse response = post(c.body);
        EXPECT_EQ(response.status, c.status) << c.what << ": " << response.body;
        total += c.stored;
        // Checked after every case, so a refused body that still stored records shows up at that
        // case rather than only at the end.
        EXPECT_EQ(collector().Records().size(), total) << c.what;
    }
    // The body is the same as the first case, which was accepted, so this 400 can only come from
    // the empty project.
    EXPECT_EQ(post(Body(Gzipped("[" + kTrack + "]"), true), "").status, 400)
        << "an upload without a project is refused";
}

// Replaces only the first occurrence. When `from` is missing, the test fails and the text comes
// back unchanged, which would silently make that case a copy of the base record.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct RecordCase {
    const char* what;
    std::string record;
    bool accepted;
};

// signUp and profile are the two other accepted record shapes. Each bad case changes exactly one
// key or value of one of the three.
TEST_F(CollectorChecks, RecordKeysAndTypes) {
    // A track_signup record carries original_id and an event name with a leading '$'. Dropping
    // original_id is refused below.
    const std::string signUp =
        R"({"_track_id":1,"distinct_id":"user","event":"$SignUp",)" + kLib +
        R"(,"original_id":"anon","properties":{},"time":1,"type":"track_signup"})";
    // A profile record has no event key. Its list value holds strings, and a number in the list is
    // refused below.
    const std::string profile =
        R"({"_track_id":1,"distinct_id":"d",)" + kLib +
        R"(,"properties":{"kt_tags":["a","b"]},"time":1,"type":"profile_append"})";
    // _track_id has nine digits in kTrack and passes, while ten digits are refused. Unknown
    // top-level keys, $time inside properties and an empty project string are refused too.
    const RecordCase kCases[] = {
        {"a track record", kTrack, true},
        {"a sign-up", signUp, true},
        {"a profile record", profile, true},
        {"with a project", Replace(kTrack, "\"properties\"", "\"project\":\"beta\",\"properties\""),
         true},
        {"number, boolean and date-time text values",
         Replace(kTrack, "\"kt_n\":1",
                 R"("kt_n":0.5,"kt_b":true,"kt_d":"2024-01-01 00:00:00.000")"),
         true},
        {"no _track_id", Replace(kTrack, "\"_track_id\":123456789,", ""), false},
        {"_track_id as text", Replace(kTrack, "123456789", "\"123456789\""), false},
        {"_track_id as a fraction", Replace(kTrack, "123456789", "1.5"), false},
        {"_track_id of ten digits", Replace(kTrack, "123456789", "1234567890"), false},
        {"empty distinct_id", Replace(kTrack, "\"d-1\"", "\"\""), false},
        {"unknown type", Replace(kTrack, "\"type\":\"track\"", "\"type\":\"trace\""), false},
        {"track without event", Replace(kTrack, "\"event\":\"KtEventClick\",", ""), false},
        {"event that is not a name", Replace(kTrack, "KtEventClick", "Kt Event"), false},
        {"profile with an event",
         Replace(profile, "\"distinct_id\":\"d\",", "\"distinct_id\":\"d\",\"event\":\"E\","),
         false},
        {"sign-up without original_id", Replace(signUp, "\"original_id\":\"anon\",", ""), false},
        {"original_id on a track record",
         Replace(kTrack, "\"properties\"", "\"original_id\":\"x\",\"properties\""), false},
        {"lib without its method", Replace(kTrack, ",\"$lib_method\":\"code\"", ""), false},
        {"an unknown key", Replace(kTrack, "\"time\"", "\"extra\":1,\"time\""), false},
        {"time as text", Replace(kTrack, "1700000000000", "\"1700000000000\""), false},
        {"no properties", Replace(kTrack, R"("properties":{"kt_n":1,"kt_s":"x"},)", ""), false},
        {"nested object in properties", Replace(kTrack, "\"kt_n\":1", "\"kt_n\":{}"), false},
        {"null in properties", Replace(kTrack, "\"kt_n\":1", "\"kt_n\":null"), false},
        {"list holding a number", Replace(profile, "[\"a\",\"b\"]", "[\"a\",2]"), false},
        {"$time left in properties", Replace(kTrack, "\"kt_n\":1", "\"$time\":1"), false},
        {"property key that is not a name", Replace(kTrack, "\"kt_n\"", "\"kt-n\""), false},
        {"empty project", Replace(kTrack, "\"properties\"", "\"project\":\"\",\"properties\""),
         false},
    };
    // Every checked record rides second in a batch after kTrack. A refusal must therefore name
    // record 1 (counted from 0), and the good record must not be stored either.
    for (const RecordCase& c : kCases) {
        const std::size_t before = collector().Records().size();
        // A good record first: one bad record refuses the whole batch.
        const HttpResponse response =
            post(Body(Gzipped("[" + kTrack + "," + c.record + "]"), true));
        EXPECT_EQ(response.status, c.accepted ? 200 : 400) << c.what << ": " << response.body;
        // An accepted batch adds both of its records, so the store grows by 2 for each accepted
        // case and by 0 otherwise.
        EXPECT_EQ(collector().Records().size(), before + (c.accepted ? 2 : 0)) << c.what;
        if (!c.accepted) {
            // rfind with position 0 matches only at the start, so this checks that the error body
            // begins with 'record 1: '.
            EXPECT_EQ(response.body.rfind("record 1: ", 0), 0u) << c.what << ": " << response.body;
        }
    }
}

// The ' , ' between the two records is not part of either record, and the stored texts must equal
// the sent ones byte for byte.
TEST_F(CollectorChecks, StoresEachRecordAsSentWithItsProject) {
    const std::string second = Replace(kTrack, "\"d-1\"", "\"d-2\"");
    ASSERT_EQ(post(Body(Gzipped("[" + kTrack + " , " + second + "]"), true), "demo").status, 200);
    const auto records = collector().Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].project, "demo");
    EXPECT_EQ(records[0].text, kTrack);
    EXPECT_EQ(records[1].text, second);
    // Each line of the collector's file wraps one record under "record", next to the project taken
    // from the upload URL, in the order of the batch.
    EXPECT_EQ(readFile(sysroot() / "collector-records.jsonl"),
              "{\"project\":\"demo\",\"record\":" + kTrack +
                  "}\n{\"project\":\"demo\",\"record\":" + second + "}\n");
}

struct LocationCase {
    const char* what;
    std::string contentType;
    std::string time;
    // The credential sent in the request. A case built with "right" fails only when its time
    // header differs from the one "right" was made for.
    std::string credential;  // "" with a time: the right one for the secret
    int status;
};

// Builds a second collector that is given a location secret. The world's own collector takes no
// part in this test.
TEST_F(CollectorChecks, AnswersTheLocationService) {
    collector::CollectorOptions options;
    options.locationSecret = "Ab28Hc60Qx94Kx45";
    collector::Collector location(options);
    // Start must return a positive value before any request is sent to this collector.
    ASSERT_GT(location.Start(), 0);
    // The credential the collector expects is the MD5 hex of the path, '&&', the secret, '&' and
    // the X-HM-Time value. The same credential sent with time 1700000001 is refused with 401.
    const std::string right =
        quibex::tools::Md5Hex("/api/location_and_time&&Ab28Hc60Qx94Kx45&1700000000");
    // Malformed requests get 400: no time, an 'X' in place of the first hex digit, or another
    // content type. A well-formed request with a wrong credential gets 401.
    const LocationCase kCases[] = {
        {"a well-formed request", "application/json", "1700000000", right, 200},
        {"a wrong credential", "application/json", "1700000000", std::string(32, 'a'), 401},
        {"credential of another second", "application/json", "1700000001", right, 401},
        {"no time", "application/json", "", right, 400},
        {"upper-case credential", "application/json", "1700000000",
         Replace(right, right.substr(0, 1), "X"), 400},
        {"another content type", "text/plain", "1700000000", right, 400},
    };
    // When the case's time is empty, the time header is left out entirely. The credential header
    // is sent in every case.
    for (const LocationCase& c : kCases) {
        usage_analytics::HeaderList headers;
        if (!c.time.empty()) {
            headers.emplace_back("X-HM-Time", c.time);
        }
        headers.emplace_back("X-HM-Credential", c.credential);
        const HttpResponse response =
            HttpPoster().Post(location.LocationUrl(), "", c.contentType, headers);
        EXPECT_EQ(response.status, c.status) << c.what << ": " << response.body;
        if (c.status == 200) {
            EXPECT_EQ(response.body, collector::kDefaultLocationReply);
            EXPECT_EQ(response.headers.at("Content-Type"), "application/json");
        }
    }
    // Refused requests are recorded as well: six cases give six entries, in the order they
    // arrived.
    const auto seen = location.LocationRequests();
    ASSERT_EQ(seen.size(), std::size(kCases));
    EXPECT_EQ(seen[0].time, "1700000000");
    EXPECT_EQ(seen[0].credential, right);

    // The reply set here applies to later requests, so a request that passes the credential check
    // gets exactly this status and body.
    location.SetLocationReply(503, R"({"busy":true})");
    const HttpResponse busy =
        HttpPoster().Post(location.LocationUrl(), "", "application/json",
                          {{"X-HM-Time", "1700000000"}, {"X-HM-Credential", right}});
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.body, R"({"busy":true})");
}

// The collector runs as its own process on port 0 and reports the port it chose on its first
// output line. The test reads that port, uses both services, and then checks the output file after
// the process exits.
TEST_F(CollectorChecks, TheProgramPrintsItsPortAndStoresRecords) {
    const std::string output = (sysroot() / "program-records.jsonl").string();
    BackgroundProcess program({BuiltProgram("tools/collector/collector"), "--port", "0", "--output",
                               output, "--location-reply", R"({"ip":"10.0.0.1","country":"X"})"});
    ASSERT_TRUE(program.waitForOutput("\n")) << program.output();
    const std::string first = program.output().substr(0, program.output().find('\n'));
    ASSERT_EQ(first.rfind("listening on 127.0.0.1:", 0), 0u) << first;
    const std::string port = first.substr(std::string("listening on 127.0.0.1:").size());
    const std::string base = "http://127.0.0.1:" + port;

    // The library's own encoder builds this body, so the program must accept what the library
    // sends.
    auto [ok, body] = usage_analytics::EncodeBody("[" + kTrack + "]");
    ASSERT_TRUE(ok);
    EXPECT_EQ(HttpPoster().Post(base + "/sa?project=pc", body, "", {}).status, 200);
    const HttpResponse location =
        HttpPoster().Post(base + "/api/location_and_time", "", "application/json",
                          {{"X-HM-Time", "1"}, {"X-HM-Credential", std::string(32, '0')}});
    // Only the reply body is checked here; it must be the --location-reply text given on the
    // command line.
    EXPECT_EQ(location.body, R"({"ip":"10.0.0.1","country":"X"})");

    program.kill(SIGTERM);
    EXPECT_EQ(program.wait(), 0) << "the collector ends cleanly on SIGTERM";
    // The file is read after the exit, so the record must have been written by the time the
    // process ended on SIGTERM.
    EXPECT_EQ(readFile(output), "{\"project\":\"pc\",\"record\":" + kTrack + "}\n");
}

// Each bad option, passed with its value when it has one, must end the program with exit status 2
// and a usage line on standard error.
TEST_F(CollectorChecks, TheProgramRefusesBadOptions) {
    const char* const kBad[][2] = {
        {"--port", "x"}, {"--status", "99"}, {"--frobnicate", ""}, {"--delay-ms", "-5"}};
    for (const auto& option : kBad) {
        std::vector<std::string> argv = {BuiltProgram("tools/collector/collector"), option[0]};
        // An empty value is falsy at its first character, so --frobnicate is passed without a
        // value.
        if (*option[1]) {
            argv.push_back(option[1]);
        }
        const ProcessResult result = RunProcess(argv, {}, std::chrono::seconds(20));
        EXPECT_EQ(result.exitStatus, 2) << option[0];
        EXPECT_NE(result.err.find("usage: collector"), std::string::npos) << option[0];
    }
}

}  // namespace
}  // namespace quibex::test
