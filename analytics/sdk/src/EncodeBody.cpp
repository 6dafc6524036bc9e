/*
 * Turns a batch's text into an upload body: gzip-compressed, Base64-encoded, then percent-encoded
 * as the value of the form field "data_list", followed by "&gzip=1". A compression failure is
 * reported on standard error and gives false with an empty body.
 */
#include "analytics/sdk/EncodeBody.h"

#include <zlib.h>

#include <climits>

#include "ErrorStream.h"

namespace usage_analytics {

namespace {

constexpr int kCompressionLevel = 9;
constexpr int kGzipWindowBits = 31;  // 32 KiB window with the gzip wrapper
constexpr int kMemoryLevel = 8;
constexpr std::size_t kOutputChunk = 32768;
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUpperHex[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

bool GzipCompress(std::string_view text, std::string* compressed) {
    compressed->clear();
    // zlib's avail_in is an unsigned int, so a larger input cannot be passed in one piece; it is
    // refused, and the message carries zlib's Z_BUF_ERROR code.
    if (text.size() > UINT_MAX) {
        WriteErrorLine("Exception during zlib compression: (" + std::to_string(Z_BUF_ERROR) +
                       ") input too large");
        return false;
    }
    z_stream stream{};
    if (deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        WriteErrorLine("deflateInit2 failed while compressing.");
        return false;
    }
    // zlib's interface is not const-correct; it never writes the input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    // Each 32 KiB chunk is written straight into the tail of the result.
    int result = Z_OK;
    // Z_FINISH is passed every round. deflate returns Z_OK while output remains, Z_STREAM_END when
    // done and any other code on error, which ends the loop.
    do {
        const std::size_t used = compressed->size();
        compressed->resize(used + kOutputChunk);
        stream.next_out = reinterpret_cast<Bytef*>(compressed->data() + used);
        stream.avail_out = kOutputChunk;
        result = deflate(&stream, Z_FINISH);
        // The string shrinks back to the bytes deflate actually wrote, so unused chunk space never
        // stays in the result.
        compressed->resize(used + kOutputChunk - stream.avail_out);
    } while (result == Z_OK);
    const bool ok = result == Z_STREAM_END;
    if (!ok) {
        WriteErrorLine("Exception during zlib compression: (" + std::to_string(result) + ") " +
                       (stream.msg ? stream.msg : ""));
        // A partial result is never returned.
        compressed->clear();
    }
    // This runs on success and on failure alike once deflateInit2 has succeeded, freeing zlib's
    // state.
    deflateEnd(&stream);
    return ok;
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // The output takes four characters per started group of three bytes: 5 bytes reserve (5 + 2) /
    // 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned value = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += kBase64Alphabet[(value >> 18) & 0x3F];
        out += kBase64Alphabet[(value >> 12) & 0x3F];
        out += kBase64Alphabet[(value >> 6) & 0x3F];
        out += kBase64Alphabet[value & 0x3F];
    }
    // The last one or two bytes are zero-padded into a 24-bit group. One byte gives two characters
    // and "==", and two bytes give three characters and "=".
    const std::size_t left = bytes.size() - i;
    if (left == 1) {
        const unsigned value = at(i) << 16;
        out += kBase64Alphabet[(value >> 18) & 0x3F];
        out += kBase64Alphabet[(value >> 12) & 0x3F];
        out += "==";
    } else if (left == 2) {
        const unsigned value = (at(i) << 16) | (at(i + 1) << 8);
        out += kBase64Alphabet[(value >> 18) & 0x3F];
        out += kBase64Alphabet[(value >> 12) & 0x3F];
        out += kBase64Alphabet[(value >> 6) & 0x3F];
        out += '=';
    }
    return out;
}

// Letters, digits and "-._~" are kept, and every other byte becomes "%" and two uppercase hex
// digits. The Base64 characters "+", "/" and "=" therefore become "%2B", "%2F" and "%3D".
std::string UrlEncode(std::string_view text) {
    std::string out;
    // This leaves room for about one escape per eight bytes; the string grows further as needed.
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            out += c;
        } else {
            out += '%';
            out += kUpperHex[byte >> 4];
            out += kUpperHex[byte & 0x0F];
        }
    }
    return out;
}

std::pair<bool, std::string> EncodeBody(std::string_view text) {
    std::string compressed;
    if (!GzipCompress(text, &compressed)) {
        return {false, std::string()};
    }
    return {true, "data_list=" + UrlEncode(Base64Encode(compressed)) + "&gzip=1"};
}

}  // namespace usage_analytics
