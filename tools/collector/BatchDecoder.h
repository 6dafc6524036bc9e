#pragma once
// Turns the body of one upload ("data_list=<url-encoded Base64 of gzip>&gzip=1")
// back into the JSON text of the batch.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quibex::collector {

// Form fields of an application/x-www-form-urlencoded body, percent-decoded.
// "+" stays "+": Base64 text never holds a space. Nullopt on a broken escape.
std::optional<std::map<std::string, std::string>> ParseFormBody(std::string_view body);
std::optional<std::string> PercentDecode(std::string_view text);
// Strict standard-alphabet Base64 with "=" padding to a multiple of 4.
std::optional<std::string> Base64Decode(std::string_view text);
std::optional<std::string> Gunzip(std::string_view compressed);

struct DecodedBatch {
    bool ok = false;
    std::string error;  // why the body was refused
    std::string json;   // the batch text
    bool gzipFlag = false;
};

// data_list is gunzipped whenever it is gzip data, with or without "gzip=1".
DecodedBatch DecodeBatchBody(std::string_view body);

}  // namespace quibex::collector
