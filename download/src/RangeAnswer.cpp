/*
 * Checks that the answer to a byte-range request carries exactly the range asked for. Apply
 * installs a header callback that keeps the trimmed Content-Range of the latest answer, clearing
 * it at each status line. Holds then reads the final status from the handle and accepts two cases:
 * a 206 whose range matches, or a 200 of full length when the whole file was asked for.
 */
#include "RangeAnswer.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace {

constexpr long kPartialContent = 206;
constexpr long kOk = 200;

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads a number up to `stop`; false when the text is not exactly that.
bool ReadNumber(std::string_view& text, char stop, int64_t* value) {
    // With stop '\0' the whole rest is the number. An empty number, a missing stop or trailing
    // text fails. For example, "0-99/1000" with '-' gives 0 and leaves "99/1000".
    size_t end = stop == '\0' ? text.size() : text.find(stop);
    if (end == std::string_view::npos || end == 0) {
        return false;
    }
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + end, *value);
    if (ec != std::errc() || ptr != text.data() + end) {
        return false;
    }
    text.remove_prefix(stop == '\0' ? end : end + 1);
    return true;
}

}  // namespace

int RangeAnswer::Apply(CURL* handle) {
    contentRange_.clear();
    int options = 0;
    options |= curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Header);
    options |= curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    return options;
}

size_t RangeAnswer::Header(char* data, size_t size, size_t count, void* answer) {
    auto* self = static_cast<RangeAnswer*>(answer);
    const std::string_view line(data, size * count);
    if (StartsWithNoCase(line, "http/")) {
        self->contentRange_.clear();  // a new answer begins
    } else if (StartsWithNoCase(line, "content-range:")) {
        self->contentRange_ = Trim(line.substr(std::string_view("content-range:").size()));
    }
    // Returning the full length tells libcurl the header was consumed; any other count aborts the
    // transfer.
    return size * count;
}

bool RangeAnswer::Holds(CURL* handle, int64_t first, int64_t last, int64_t total) const {
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) {
        return false;
    }
    if (status == kOk) {
        curl_off_t length = -1;
        // A 200 holds the whole file, so it counts only when 0..total-1 was asked and the declared
        // length equals total.
        return first == 0 && last == total - 1 &&
               curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
               length == total;
    }
    std::string_view range = contentRange_;
    if (status != kPartialContent || !StartsWithNoCase(range, "bytes ")) {
        return false;
    }
    // Drops "bytes " (six characters). For example, asking for 100..199 of 1000 needs exactly
    // "bytes 100-199/1000".
    range = Trim(range.substr(6));
    int64_t from = -1;
    int64_t to = -1;
    int64_t of = -1;
    return ReadNumber(range, '-', &from) && ReadNumber(range, '/', &to) &&
           ReadNumber(range, '\0', &of) && from == first && to == last && of == total;
}
