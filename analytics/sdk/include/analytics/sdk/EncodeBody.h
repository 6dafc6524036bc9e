#pragma once
// The upload body of one batch: gzip (level 9), Base64, URL-encoding, sent
// as the form field "data_list" with "gzip=1".

#include <string>
#include <string_view>
#include <utility>

namespace usage_analytics {

// (true, body) or (false, "") with the reason on standard error.
[[nodiscard]] std::pair<bool, std::string> EncodeBody(std::string_view text);

// The parts, for callers that need one of them alone.
[[nodiscard]] bool GzipCompress(std::string_view text, std::string* compressed);
std::string Base64Encode(std::string_view bytes);
// Letters, digits and "-._~" stay; every other byte becomes %XX.
std::string UrlEncode(std::string_view text);

}  // namespace usage_analytics
