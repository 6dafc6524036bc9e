// The transfer client's header requests against answers from a loopback
// server: any answer gives a length that is unknown (-1) or a byte count,
// never a hang; a redirect to "/<digest>/<file>" with a length gives exactly
// that address, its digest segment and that length.

#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "AnswerServer.h"
#include "FuzzInput.h"
#include "FuzzMachine.h"
#include "TransferUrl.h"
#include "download/CurlClient.h"
#include "utils/Text.h"

using namespace quibex::fuzz;

namespace {

constexpr const char* kTarget = "transfer_answer";
constexpr wchar_t kPackage[] = L"C:\\fuzz\\Quibex_setup.exe";

// Made on first call and never deleted, so the server and curl's global state last for the whole
// process, and curl_global_init runs before any client.
AnswerServer& Server() {
    static AnswerServer* server = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return new AnswerServer();
    }();
    return *server;
}

// Accepts -1 or a whole non-negative number; 1.5, -2 and NaN all fail.
bool IsLength(double length) {
    return length == -1.0 ||
           (length >= 0.0 && length == static_cast<double>(static_cast<int64_t>(length)));
}

// Letters, digits and "._-" of `text`, at least one character.
std::string PathPart(std::string_view text, const char* fallback) {
    std::string kept;
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '_' || c == '-') {
            kept += c;
        }
    }
    // Empty, "." and ".." fall back, so each path segment is a real name: "../" keeps only ".."
    // and gives the fallback.
    return kept.empty() || kept == "." || kept == ".." ? fallback : kept;
}

// A header line of printable characters that changes neither the length
// nor the address.
std::string ExtraHeader(std::string_view text) {
    std::string line = "X-Fuzz: ";
    for (char c : text) {
        // Dropping CR, LF and other control characters keeps the text from ending the header block
        // or starting another header.
        if (c >= 0x20 && c < 0x7F) {
            line += c;
        }
    }
    return line + "\r\n";
}

void CheckAnyAnswer(std::string_view answer) {
    // Both targets get the raw answer, so a redirect it names is answered the same way.
    Server().SetAnswers(std::string(answer), std::string(answer));
    CurlClient client(L"", kPackage, nullptr, nullptr);
    const std::string url = Server().base() + AnswerServer::kProductTarget;
    // A null handle skips the handle checks, but the length without redirects is checked either
    // way.
    if (CURL* handle = client.Head(url)) {
        double length = client.GetDownloadFileLength(handle);
        std::string realUrl = client.GetRealUrl(handle);
        curl_easy_cleanup(handle);
        QUIBEX_FUZZ_CHECK(kTarget, IsLength(length), "a length that is no byte count");
        QUIBEX_FUZZ_CHECK(kTarget, Utils::UrlDigestSegment(realUrl).find('/') == std::string::npos,
                          "a digest segment holds a slash");
    }
    QUIBEX_FUZZ_CHECK(kTarget, IsLength(client.GetDownloadFileLength_Str(url)),
                      "a length without redirects that is no byte count");
    (void)TransferUrl(std::string(answer));
}

void CheckRedirect(FuzzInput& input) {
    const std::string digest = PathPart(input.Until('\x01'), "0123abcd");
    const std::string file = PathPart(input.Until('\x01'), "Quibex_setup.exe");
    // Two 16-bit ranges and a byte: bytes 00 01, 00 02, 03 give 1<<24 | 2<<8 | 3 = 16777731. The
    // largest is 2^40 - 1, exact in a double, which the equality checks rely on.
    const int64_t length = static_cast<int64_t>(input.Range(0, 0xFFFF)) << 24 |
                           static_cast<int64_t>(input.Range(0, 0xFFFF)) << 8 | input.Byte();
    // An even byte gives 302 and an odd one 301; both must lead to the same address.
    const int status = input.Byte() % 2 == 0 ? 302 : 301;
    const std::string extra = ExtraHeader(input.Rest());
    const std::string path = "/" + digest + "/" + file;
    // The product target gets the redirect, and the redirected path gets the 200 with the length.
    Server().SetAnswers(
        "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + path +
            "\r\nContent-Length: 0\r\n" + extra + "\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n" + extra + "\r\n");
    CurlClient client(L"", kPackage, nullptr, nullptr);
    const std::string url = Server().base() + AnswerServer::kProductTarget;
    // Three readings must agree: GetRealUrl_Str following the redirect, the length fetched from
    // the final address, and the length after Head follows it.
    const std::string realUrl = client.GetRealUrl_Str(url);
    QUIBEX_FUZZ_CHECK(kTarget, realUrl == Server().base() + path,
                      "the redirect gave " + realUrl + " instead of " + path);
    QUIBEX_FUZZ_CHECK(kTarget, Utils::UrlDigestSegment(realUrl) == digest,
                      "the digest segment is not the digest folder");
    QUIBEX_FUZZ_CHECK(kTarget,
                      client.GetDownloadFileLength_Str(realUrl) == static_cast<double>(length),
                      "the announced length was not read");
    CURL* handle = client.Head(url);
    QUIBEX_FUZZ_CHECK(kTarget, handle != nullptr, "no handle");
    const double followed = client.GetDownloadFileLength(handle);
    curl_easy_cleanup(handle);
    QUIBEX_FUZZ_CHECK(kTarget, followed == static_cast<double>(length),
                      "the length after the redirect was not read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made first, so the proxy variables are in place before any request.
    FuzzMachine::Instance();
    FuzzInput input(data, size);
    // The first byte picks the mode: even sends the remaining bytes as a raw answer, and odd
    // builds a redirect from them.
    if (input.Byte() % 2 == 0) {
        CheckAnyAnswer(input.Rest());
    } else {
        CheckRedirect(input);
    }
    return 0;
}
