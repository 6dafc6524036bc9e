/*
 * Provides the fixture for the analytics library tests and helpers that turn what the collector
 * received back into text. SetUp sends debug output to a file, creates the storage folder and
 * starts a collector that keeps its records in a JSONL file. TearDown destroys the library
 * singleton while the collector still listens, then stops it. The helpers parse a record, list the
 * top-level keys of an object's text in order, decode an upload body and split text into lines.
 */
#include "AnalyticsWorld.h"

#include <zlib.h>

#include <sstream>

#include "Json.h"

namespace quibex::test {

namespace {

// Only digits and uppercase A–F are accepted. Anything else, lowercase letters included, gives -1.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

void AnalyticsWorld::SetUp() {
    FreshMachine::SetUp();
    setEnv("QUIBEX_DEBUG_OUTPUT", debugOutputFile().string());
    std::filesystem::create_directories(storageHostPath());
    collector::CollectorOptions options;
    options.recordsFile = (sysroot() / "collector-records.jsonl").string();
    collector_ = std::make_unique<collector::Collector>(options);
    ASSERT_GT(collector_->Start(), 0) << "the collector should listen on a loopback port";
}

void AnalyticsWorld::TearDown() {
    usage_analytics::Sdk::Destroy();
    collector_->Stop();
    FreshMachine::TearDown();
}

std::filesystem::path AnalyticsWorld::storageHostPath() const {
    return driveC() / "Users" / "test" / "AppData" / "Local" / "KTLocal" / "Quibex";
}

std::vector<std::string> AnalyticsWorld::debugLines() const {
    return Lines(readFile(debugOutputFile()));
}

void AnalyticsWorld::initSdk(const std::string& distinctId, bool isLoginId,
                             const std::string& dataFile) {
    ASSERT_TRUE(
        usage_analytics::Sdk::Init(dataFile, collector_->UploadUrl(), distinctId, isLoginId))
        << "the library should start with distinct id " << distinctId;
}

// An empty list is returned when the library has no instance, for example before initSdk or after
// Destroy.
std::vector<std::string> AnalyticsWorld::queued() const {
    auto sdk = usage_analytics::Sdk::Instance();
    return sdk ? sdk->consumer().QueuedRecords() : std::vector<std::string>();
}

Json::Value ParseRecord(const std::string& text) {
    std::string error;
    const Json::Value value = ParseJson(text, &error);
    EXPECT_TRUE(value.isObject()) << "a record should be a JSON object: " << error << "\n" << text;
    return value;
}

// This scans characters instead of parsing. A string counts as a key only when it follows the
// opening brace or a comma at depth 1. For {"a":{"b":1},"c":["d"]} it returns a and c. Escapes are
// kept as written, not unescaped.
std::vector<std::string> TopLevelKeys(const std::string& objectText) {
    std::vector<std::string> keys;
    int depth = 0;
    bool inString = false;
    bool expectKey = false;
    std::string current;
    for (std::size_t i = 0; i < objectText.size(); ++i) {
        const char c = objectText[i];
        if (inString) {
            if (c == '\\') {
                current += c;
                // The character after a backslash is copied unchanged, so an escaped quote does
                // not end the string.
                current += objectText[++i];
            } else if (c == '"') {
                inString = false;
                if (expectKey) {
                    keys.push_back(current);
                    expectKey = false;
                }
            } else {
                current += c;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                current.clear();
                break;
            case '{':
            case '[':
                ++depth;
                expectKey = depth == 1 && c == '{';
                break;
            case '}':
            case ']':
                --depth;
                break;
            case ',':
                expectKey = depth == 1;
                break;
            default:
                break;
        }
    }
    return keys;
}

// The expected body is data_list=<percent-encoded Base64>&gzip=1. The suffix is only counted off
// by its length, never compared.
std::string DecodeUploadBody(const std::string& body) {
    const std::string prefix = "data_list=";
    const std::string suffix = "&gzip=1";
    EXPECT_EQ(body.rfind(prefix, 0), 0u) << "the body should start with data_list=";
    EXPECT_GE(body.size(), prefix.size() + suffix.size());
    const std::string encoded =
        body.substr(prefix.size(), body.size() - prefix.size() - suffix.size());
    std::string base64;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            base64 += static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
            i += 2;
        } else {
            base64 += encoded[i];
        }
    }
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string compressed;
    unsigned buffer = 0;
    int bits = 0;
    // Six bits are added per character and a byte is emitted whenever eight are available. '='
    // ends the input. Example: for "TWE=", T (19) and W (22) give 1238, and 1238>>4 is 77 ('M').
    // Then E (4) gives (1238<<6|4)>>2, whose low byte is 97 ('a').
    for (const char c : base64) {
        if (c == '=') {
            break;
        }
        const std::size_t value = kAlphabet.find(c);
        EXPECT_NE(value, std::string::npos) << "not Base64: " << c;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            compressed += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    z_stream stream{};
    // windowBits 31 is 15 plus 16, which tells zlib to expect a gzip header and trailer.
    EXPECT_EQ(inflateInit2(&stream, 31), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string text;
    char chunk[4096];
    int result = Z_OK;
    // Output arrives in 4096-byte chunks. Only the bytes produced, the chunk size minus avail_out,
    // are appended. Any result other than Z_OK ends the loop.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        text.append(chunk, sizeof chunk - stream.avail_out);
    }
    EXPECT_EQ(result, Z_STREAM_END) << "the body should hold one complete gzip stream";
    inflateEnd(&stream);
    return text;
}

// getline drops each '\n' but keeps a '\r'. A trailing newline does not add an empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace quibex::test
