// One POST through libcurl against a real loopback server.

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "LoopbackHttpServer.h"
#include "analytics/sdk/HttpPoster.h"

namespace quibex::test {
namespace {

using usage_analytics::HttpPoster;
using usage_analytics::HttpResponse;

// Fixture with a loopback server and two POST routes; lock_ guards last_, which the /echo handler
// writes and lastRequest reads.
class Poster : public ::testing::Test {
protected:
    void SetUp() override {
        server_.server().Post("/echo", [this](const httplib::Request& request,
                                              httplib::Response& response) {
            std::lock_guard<std::mutex> guard(lock_);
            last_ = request;
            // The padded value and the colon-bearing value exist only so the header test can check
            // trimming and splitting at the first colon.
            response.set_header("X-Spaced", "  padded value  ");
            response.set_header("X-Colons", "a:b:c");
            // Replies with the byte count it got, so a test can compare lengths without echoing a
            // long body back.
            response.set_content("received " + std::to_string(request.body.size()), "text/plain");
        });
        server_.server().Post("/moved", [](const httplib::Request&, httplib::Response& response) {
            // A 302 to /echo; if the poster followed it, /echo would record a non-empty body and
            // RedirectsAreNotFollowed would fail.
            response.set_redirect("/echo", 302);
        });
        // Starting after both routes are registered means every request finds its handler.
        server_.start();
    }

    // Returns a copy taken under the lock; before /echo has run, it is a default Request whose
    // body is empty.
    httplib::Request lastRequest() {
        std::lock_guard<std::mutex> guard(lock_);
        return last_;
    }

    LoopbackHttpServer server_;
    std::mutex lock_;
    httplib::Request last_;
};

TEST_F(Poster, SendsTheBodyWithTheLibraryUserAgent) {
    // The form text is 23 bytes and the 'z' padding adds 3000, so the body is 3023 bytes and the
    // server should answer "received 3023"; "%2B" must arrive exactly as written.
    const std::string body = std::string("data_list=abc%2B&gzip=1") + std::string(3000, 'z');
    // An empty content type and no extra headers leave the poster's defaults, which are checked
    // below.
    const HttpResponse response = HttpPoster().Post(server_.url("/echo"), body, "", {});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "received " + std::to_string(body.size()));
    const httplib::Request request = lastRequest();
    EXPECT_EQ(request.body, body) << "the body with its exact length";
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.get_header_value("User-Agent"), "UsageAnalytics CPP SDK 0.9");
    EXPECT_EQ(request.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(Poster, ContentTypeAndExtraHeadersWhenGiven) {
    // A non-empty content type replaces the form-urlencoded default, and each extra header pair is
    // sent as given.
    const HttpResponse response = HttpPoster().Post(server_.url("/echo"), "{}", "application/json",
                                                    {{"X-Trace", "t-1"}, {"X-Other", "2"}});
    EXPECT_EQ(response.status, 200);
    const httplib::Request request = lastRequest();
    EXPECT_EQ(request.get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(request.get_header_value("X-Trace"), "t-1");
    EXPECT_EQ(request.get_header_value("X-Other"), "2");
}

TEST_F(Poster, ResponseHeadersAreSplitAtTheFirstColonAndTrimmed) {
    const HttpResponse response = HttpPoster().Post(server_.url("/echo"), "x", "", {});
    ASSERT_EQ(response.status, 200);
    // The server sent "  padded value  "; the poster strips the surrounding spaces.
    EXPECT_EQ(response.headers.at("X-Spaced"), "padded value");
    // Only the first colon divides name from value, so the value keeps its other colons.
    EXPECT_EQ(response.headers.at("X-Colons"), "a:b:c");
    EXPECT_EQ(response.headers.at("Content-Type"), "text/plain");
    // Header lines are stored in the map line by line, so the status line becomes a key of its
    // own.
    EXPECT_EQ(response.headers.at("HTTP/1.1 200 OK"), "present")
        << "the status line has no colon: recorded as present";
}

TEST_F(Poster, RedirectsAreNotFollowed) {
    const HttpResponse response = HttpPoster().Post(server_.url("/moved"), "x", "", {});
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.headers.at("Location"), "/echo");
    // Relies on lastRequest giving a default Request with an empty body when /echo never ran.
    EXPECT_TRUE(lastRequest().body.empty()) << "the target was never asked";
}

// One failing transfer: a label for failure messages, the URL to post to, and the expected error
// text.
struct FailureCase {
    const char* what;
    std::string url;
    const char* body;  // the transfer library's text for the error
};

TEST_F(Poster, TransferFailuresGiveMinusOneAndTheErrorText) {
    const FailureCase kCases[] = {
        {"nothing listens", "http://127.0.0.1:9/sa", "Couldn't connect to server"},
        {"unknown scheme", "gopherx://127.0.0.1/sa", "Unsupported protocol"},
        {"malformed address", "http://[::1/sa", "URL using bad/illegal format or missing URL"},
    };
    // Each URL fails before any HTTP exchange, so the status is -1 instead of an HTTP code and the
    // body holds the transfer error text.
    for (const FailureCase& c : kCases) {
        const HttpResponse response = HttpPoster().Post(c.url, "x", "", {});
        EXPECT_EQ(response.status, -1) << c.what;
        EXPECT_EQ(response.body, c.body) << c.what;
    }
}

}  // namespace
}  // namespace quibex::test
