/*
 * Decodes an upload body in stages. The form body is split on "&" and its names and values are
 * percent-decoded. The data_list value is then Base64-decoded, and it is inflated if its bytes
 * start with the gzip magic. Each helper returns nullopt on failure, and DecodeBatchBody turns the
 * first failure into an error text while leaving ok false. No state is kept between calls; the
 * Base64 lookup table is rebuilt on each call.
 */
#include "BatchDecoder.h"

#include <zlib.h>

#include <array>

#include "platform/Url.h"

namespace quibex::collector {

namespace {

// The position of each character is its 6-bit value, so 'A' is 0 and '/' is 63.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 15 plus 16 makes zlib accept only a gzip wrapper, with a 32 KiB window.
constexpr int kGzipOnlyWindowBits = 31;

// A gzip stream always starts with the bytes 1F 8B.
bool IsGzip(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
           static_cast<unsigned char>(bytes[1]) == 0x8B;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two characters must follow "%". For example, "%4" at the end of the text is refused.
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int high = platform::HexDigitValue(text[i + 1]);
        const int low = platform::HexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For "%2F" this computes 2*16+15 = 47, which is "/". A "+" is copied through unchanged by
        // the branch above.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::optional<std::map<std::string, std::string>> ParseFormBody(std::string_view body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // The loop uses <= so an empty body or a trailing "&" still yields one empty pair, which is
    // then skipped. The loop ends once start reaches size+1.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) {
            end = body.size();
        }
        const std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) {
            continue;
        }
        // A pair with no "=" becomes a name with an empty value, so "a" gives {"a", ""}.
        const std::size_t equals = pair.find('=');
        const auto name = PercentDecode(pair.substr(0, equals));
        const auto value = PercentDecode(
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!name || !value) {
            return std::nullopt;
        }
        // emplace leaves an existing key untouched, so a later duplicate is dropped.
        fields.emplace(*name, *value);  // the first occurrence wins
    }
    return fields;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    // Unpadded Base64 is refused, because its length is not a multiple of 4.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::array<int, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = i;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int quad[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            // "=" counts as padding only in the third or fourth place of the last group. Anywhere
            // else it fails the table lookup.
            if (c == '=' && last && k >= 2) {
                quad[k] = 0;
                ++padding;
                continue;
            }
            // A character after padding is refused, so "QQ=A" fails.
            if (padding > 0) {
                return std::nullopt;  // data after padding
            }
            quad[k] = values[static_cast<unsigned char>(c)];
            if (quad[k] < 0) {
                return std::nullopt;
            }
        }
        // Four 6-bit values pack into 24 bits. "TWFu" gives 19, 22, 5, 46, which packs to
        // 0x4D616E, the bytes "Man".
        const unsigned value =
            (static_cast<unsigned>(quad[0]) << 18) | (static_cast<unsigned>(quad[1]) << 12) |
            (static_cast<unsigned>(quad[2]) << 6) | static_cast<unsigned>(quad[3]);
        out += static_cast<char>((value >> 16) & 0xFF);
        // One "=" drops the last byte and two drop the last two, so "QQ==" yields a single byte.
        if (padding < 2) {
            out += static_cast<char>((value >> 8) & 0xFF);
        }
        if (padding < 1) {
            out += static_cast<char>(value & 0xFF);
        }
    }
    return out;
}

std::optional<std::string> Gunzip(std::string_view compressed) {
    // Zero-initialising the stream leaves the allocator fields null, so zlib uses its default
    // allocator.
    z_stream stream{};
    if (inflateInit2(&stream, kGzipOnlyWindowBits) != Z_OK) {
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    char chunk[32768];
    int result = Z_OK;
    // Each pass gives inflate a fresh 32 KiB window and appends what it wrote. Any result other
    // than Z_OK ends the loop.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
        if (result == Z_BUF_ERROR && stream.avail_in == 0) {
            break;  // truncated stream
        }
    }
    // Success needs the end marker and no leftover input, so bytes after the first gzip member
    // cause a refusal.
    const bool complete = result == Z_STREAM_END && stream.avail_in == 0;
    // The zlib state is released on both the success and the failure path.
    inflateEnd(&stream);
    if (!complete) {
        return std::nullopt;
    }
    return out;
}

DecodedBatch DecodeBatchBody(std::string_view body) {
    DecodedBatch batch;
    const auto parsed = ParseFormBody(body);
    if (!parsed) {
        batch.error = "bad percent-encoding in the form body";
        return batch;
    }
    const auto& fields = *parsed;
    const auto gzipField = fields.find("gzip");
    // The flag is true only when the "gzip" field is exactly "1".
    batch.gzipFlag = gzipField != fields.end() && gzipField->second == "1";
    const auto data = fields.find("data_list");
    if (data == fields.end()) {
        batch.error = "no data_list field";
        return batch;
    }
    const auto bytes = Base64Decode(data->second);
    if (!bytes) {
        batch.error = "data_list is not Base64";
        return batch;
    }
    // The bytes, not the flag, decide whether to inflate. Gzip data is inflated without gzip=1,
    // but gzip=1 with plain bytes is an error.
    if (IsGzip(*bytes)) {
        const auto text = Gunzip(*bytes);
        if (!text) {
            batch.error = "data_list is broken gzip data";
            return batch;
        }
        batch.json = *text;
    } else if (batch.gzipFlag) {
        batch.error = "gzip=1 but data_list is not gzip data";
        return batch;
    } else {
        batch.json = *bytes;
    }
    batch.ok = true;
    return batch;
}

}  // namespace quibex::collector
