// Batches on their way to a real collector.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "AnalyticsWorld.h"
#include "analytics/sdk/EncodeBody.h"
#include "analytics/sdk/RecordConsumer.h"
#include "analytics/sdk/SendState.h"

namespace quibex::test {
namespace {

using namespace std::chrono_literals;
using usage_analytics::LastSendOk;
using usage_analytics::PropertiesNode;
using usage_analytics::Sdk;

// "data_list=" + letters, digits and the escapes %2B, %2F, %3D + "&gzip=1".
bool HasBodyForm(const std::string& body) {
    // The body must be longer than prefix plus suffix, so an empty payload such as
    // "data_list=&gzip=1" (17 bytes, exactly 10 + 7) is refused; rfind(prefix, 0) only matches the
    // prefix at position 0.
    const std::string prefix = "data_list=";
    const std::string suffix = "&gzip=1";
    if (body.size() <= prefix.size() + suffix.size() || body.rfind(prefix, 0) != 0 ||
        body.compare(body.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    // Only the payload between the prefix and the suffix is scanned, one character or one
    // three-character escape at a time.
    for (std::size_t i = prefix.size(); i < body.size() - suffix.size(); ++i) {
        const char c = body[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            continue;
        }
        // Near the end, substr takes characters from the suffix, so a cut-off escape like "%2&"
        // matches no escape and is refused; lowercase "%2b" is refused too because the comparison
        // is exact.
        const std::string escape = body.substr(i, 3);
        if (escape != "%2B" && escape != "%2F" && escape != "%3D") {
            return false;
        }
        // Steps over the two hex digits; the loop's ++i then moves past the escape.
        i += 2;
    }
    return true;
}

// Fixture that tracks events through the SDK and reads back what the test collector received and
// stored.
class Upload : public AnalyticsWorld {
protected:
    // Builds `count` events numbered from 1 and returns their texts, oldest first.
    std::vector<std::string> trackEvents(int count) {
        for (int n = 1; n <= count; ++n) {
            PropertiesNode properties;
            properties.SetNumber("kt_n", int32_t{n});
            EXPECT_TRUE(properties.SetString("kt_text", "line\n\"quoted\"\t\xe4\xb8\xad"));
            EXPECT_TRUE(Sdk::TrackEvent("KtEventClick", properties));
        }
        return queued();
    }
    // Collects the stored record texts in the collector's order, for comparison with the built
    // texts.
    std::vector<std::string> storedTexts() {
        std::vector<std::string> texts;
        for (const auto& record : collector().Records()) {
            texts.push_back(record.text);
        }
        return texts;
    }
};

// With 65 records, a full flush sends batches of at most 30: 30 + 30 + 5, each batch taking the
// next oldest records.
TEST_F(Upload, SixtyFiveRecordsGoOutAsThirtyThirtyAndFiveOldestFirst) {
    initSdk();
    const std::vector<std::string> built = trackEvents(65);
    ASSERT_EQ(built.size(), 65u);
    ASSERT_TRUE(Sdk::FlushAll());

    const auto uploads = collector().Uploads();
    ASSERT_EQ(uploads.size(), 3u) << "three POSTs";
    const std::size_t kSizes[] = {30, 30, 5};
    // next is the offset into built, so upload i must hold built[next .. next + kSizes[i]).
    std::size_t next = 0;
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        EXPECT_EQ(uploads[i].answer, 200);
        EXPECT_EQ(uploads[i].records, kSizes[i]) << "upload " << i;
        EXPECT_EQ(uploads[i].project, "pc");
        EXPECT_TRUE(uploads[i].gzipFlag);
        EXPECT_EQ(uploads[i].userAgent, "UsageAnalytics CPP SDK 0.9");
        EXPECT_EQ(uploads[i].contentType, "application/x-www-form-urlencoded")
            << "no content type of our own: the transfer library's form type";
        // The batch text is exactly the records joined in an array.
        std::string expected = "[";
        for (std::size_t k = 0; k < kSizes[i]; ++k) {
            // A comma goes before every record except the first, giving "[r1,r2,...]".
            expected += (k ? "," : "") + built[next + k];
        }
        expected += "]";
        EXPECT_EQ(DecodeUploadBody(uploads[i].body), expected) << "upload " << i;
        next += kSizes[i];
    }
    EXPECT_EQ(storedTexts(), built) << "the collector stored every record as built, in order";
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(LastSendOk());

    // The collector also writes one line per stored record, wrapping each record with its project.
    const auto lines = Lines(readFile(sysroot() / "collector-records.jsonl"));
    ASSERT_EQ(lines.size(), 65u);
    EXPECT_EQ(lines[0], "{\"project\":\"pc\",\"record\":" + built[0] + "}");
}

// A null errorLine means the message text is not fixed, and only its prefix is checked.
struct RefusalCase {
    const char* what;
    collector::BatchFaults faults;
    const char* errorLine;  // what standard error shows
};

TEST_F(Upload, RefusedBatchesGoBackInFrontAndClearTheFlag) {
    initSdk();
    // Any status other than 200, even the success code 201, counts as a refusal; the
    // dropped-connection case answers 200 but never completes the POST.
    const RefusalCase kCases[] = {
        {"status 201",
         {201, 0, false, -1},
         "UsageAnalytics SDK send failed: refused for the test\n"},
        {"status 500",
         {500, 0, false, -1},
         "UsageAnalytics SDK send failed: refused for the test\n"},
        {"status 404",
         {404, 0, false, -1},
         "UsageAnalytics SDK send failed: refused for the test\n"},
        {"dropped connection", {200, 0, true, -1}, nullptr},
    };
    // The same 35 records stay queued through all cases, because each failed flush puts its batch
    // back in front.
    const std::vector<std::string> built = trackEvents(35);
    for (const RefusalCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // A good upload first, so the flag is known to be set.
        collector().SetFaults({});
        // SendBatch posts directly and does not touch the queue, so each case stores one copy of
        // built[0] and sets the flag.
        ASSERT_TRUE(Sdk::Instance()->consumer().SendBatch("[" + built[0] + "]"));
        ASSERT_TRUE(LastSendOk());

        collector().SetFaults(c.faults);
        bool flushed = true;
        const std::string err =
            StderrOf([&] { flushed = Sdk::Instance()->consumer().FlushBatch(); });
        EXPECT_FALSE(flushed);
        EXPECT_FALSE(LastSendOk()) << "a failed POST clears the last-send-ok flag";
        EXPECT_EQ(queued(), built) << "the batch is back in front, in its order";
        if (c.errorLine) {
            EXPECT_EQ(err, c.errorLine);
        } else {
            // The dropped-connection message text is left to the transfer library, so only the
            // SDK's prefix is checked.
            EXPECT_EQ(err.rfind("UsageAnalytics SDK send failed: ", 0), 0u) << err;
        }
    }
    // Four good uploads, one per case, each storing built[0]; no record from a refused batch is
    // stored.
    EXPECT_EQ(storedTexts(), std::vector<std::string>(std::size(kCases), built[0]))
        << "only the good uploads were stored";
    const auto debug = debugLines();
    EXPECT_EQ(std::count(debug.begin(), debug.end(), "[usage] UsageAnalytics SDK send failed"), 4)
        << "one debugger line per failed POST";

    // With the faults cleared, the 35 queued records go out and the flag is set again.
    collector().SetFaults({});
    EXPECT_TRUE(Sdk::FlushAll());
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(LastSendOk());
}

TEST_F(Upload, FaultsForAFewUploadsOnly) {
    initSdk();
    const std::vector<std::string> built = trackEvents(40);
    // The last field limits the fault to the first upload: that 30-record batch is refused, then
    // the next flush sends 30 and 10.
    collector().SetFaults({500, 0, false, 1});
    (void)StderrOf([&] { EXPECT_FALSE(Sdk::FlushAll()) << "the first batch fails"; });
    EXPECT_EQ(queued(), built);
    EXPECT_TRUE(Sdk::FlushAll()) << "the next full flush sends everything";
    EXPECT_EQ(storedTexts(), built);
}

TEST_F(Upload, UnreachableCollectorKeepsTheRecords) {
    // Initialised directly with an unreachable URL instead of through initSdk.
    ASSERT_TRUE(Sdk::Init(kStorageFolder, kUnreachableUrl, "device-1", false));
    trackEvents(3);
    const std::string err = StderrOf([&] { EXPECT_FALSE(Sdk::FlushAll()); });
    EXPECT_EQ(err, "UsageAnalytics SDK send failed: Couldn't connect to server\n");
    EXPECT_EQ(queued().size(), 3u);
    Sdk::Destroy();
    // Destroy writes what is still queued to the data file, one line per record.
    EXPECT_EQ(Lines(readFile(storageHostPath() / usage_analytics::kDataFileName)).size(), 3u)
        << "what could not be sent is stored at close";
}

TEST_F(Upload, SlowCollectorTimesOutAfterThreeSeconds) {
    initSdk();
    trackEvents(2);
    // The collector answers too slowly for the three-second limit, so the send fails and the
    // records stay queued.
    collector().SetFaults({200, 20000, false, -1});
    const std::string err = StderrOf([&] { EXPECT_FALSE(Sdk::FlushAll()); });
    // find instead of an exact comparison, since the line may carry more text after the library's
    // message.
    EXPECT_NE(err.find("UsageAnalytics SDK send failed: Timeout was reached"), std::string::npos)
        << err;
    EXPECT_EQ(queued().size(), 2u);
}

TEST_F(Upload, BodyUsesOnlyLettersDigitsAndThreeEscapes) {
    // Covers an empty array, a long payload, multibyte text with escaped quotes, and raw bytes;
    // the length 13 keeps the leading NUL.
    const std::string kTexts[] = {
        "[]",
        "[" + std::string(5000, 'x') + "]",
        "[{\"k\":\"\xe4\xb8\xad\xe6\x96\x87 \\\"quoted\\\"\"}]",
        std::string("\x00\xff\xfe binary \x01", 13),
    };
    for (const std::string& text : kTexts) {
        auto [ok, body] = usage_analytics::EncodeBody(text);
        ASSERT_TRUE(ok);
        // Only the first 200 characters are printed, to keep the 5000-byte case readable.
        EXPECT_TRUE(HasBodyForm(body)) << body.substr(0, 200);
        EXPECT_EQ(DecodeUploadBody(body), text) << "decoding gives the text back";
    }
}

TEST(Encoding, BodyFormCheckRefusesOtherCharacters) {
    // Refused in turn: a bare '+', a lowercase escape, an empty payload, a missing suffix, a wrong
    // prefix and a cut-off escape.
    const char* const kNotBodies[] = {"data_list=ab+c&gzip=1", "data_list=ab%2b&gzip=1",
                                      "data_list=&gzip=1",     "data_list=abc",
                                      "list=abc&gzip=1",       "data_list=a%2&gzip=1"};
    for (const char* body : kNotBodies) {
        EXPECT_FALSE(HasBodyForm(body)) << body;
    }
    EXPECT_TRUE(HasBodyForm("data_list=Ab9%2B%2F%3D&gzip=1"));
}

TEST(Encoding, GzipStreamAtTheHighestLevel) {
    std::string compressed;
    ASSERT_TRUE(usage_analytics::GzipCompress(std::string(100000, 'q'), &compressed));
    // A gzip stream has at least a 10-byte header and an 8-byte trailer, so 18 bytes are needed
    // before indexing the header.
    ASSERT_GE(compressed.size(), 18u);
    EXPECT_EQ(static_cast<unsigned char>(compressed[0]), 0x1F) << "gzip magic";
    EXPECT_EQ(static_cast<unsigned char>(compressed[1]), 0x8B);
    EXPECT_EQ(compressed[2], 8) << "deflate method";
    EXPECT_EQ(compressed[8], 2) << "extra flags: maximum compression";
    // 100000 identical bytes must shrink to under 1000, showing real compression took place.
    EXPECT_LT(compressed.size(), 1000u);
}

struct Base64Case {
    std::string bytes;
    const char* text;
};

TEST(Encoding, Base64StandardAlphabetWithPadding) {
    // The last two cases produce '/' and '+', the two characters specific to the standard
    // alphabet, and the padding cases show '=' filling to a multiple of four.
    const Base64Case kCases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"},
        {"\xfb\xff", "+/8="},
    };
    for (const Base64Case& c : kCases) {
        EXPECT_EQ(usage_analytics::Base64Encode(c.bytes), c.text);
    }
}

struct UrlCase {
    std::string text;
    const char* encoded;
};

TEST(Encoding, UrlEncodingKeepsOnlyUnreservedCharacters) {
    // Only letters, digits and "-._~" pass unchanged; every other byte becomes %XX in uppercase
    // hex, so a three-byte character gives three escapes and NUL gives %00.
    const UrlCase kCases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"+/=", "%2B%2F%3D"},
        {" &?%", "%20%26%3F%25"},
        {"\xe4\xb8\xad", "%E4%B8%AD"},
        {std::string("\x00\x7f", 2), "%00%7F"},
    };
    for (const UrlCase& c : kCases) {
        EXPECT_EQ(usage_analytics::UrlEncode(c.text), c.encoded);
    }
}

}  // namespace
}  // namespace quibex::test
