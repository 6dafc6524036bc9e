#include "platform/Url.h"

#include <cctype>

#include "platform/Text.h"

namespace platform {

namespace {
constexpr std::string_view kFileScheme = "file:///";
constexpr std::wstring_view kWideFileScheme = L"file:///";
}  // namespace

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Callers treat -1 as "not a hex digit".
    return -1;
}

std::string PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A malformed or cut-off escape such as "%G1" or a trailing "%4" is copied literally.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // For example, "%2F" gives 2*16+15 = 47, a slash.
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

bool IsFileUrl(std::wstring_view url) {
    return url.substr(0, kWideFileScheme.size()) == kWideFileScheme;
}

bool IsFileUrl(std::string_view url) {
    return url.substr(0, kFileScheme.size()) == kFileScheme;
}

std::wstring FileUrlPath(std::string_view url, uint32_t codePage) {
    std::string_view path = url;
    if (path.size() >= kFileScheme.size()) {
        bool scheme = true;
        for (size_t i = 0; i < kFileScheme.size(); ++i) {
            scheme = scheme && std::tolower(static_cast<unsigned char>(path[i])) == kFileScheme[i];
        }
        if (scheme) {
            path.remove_prefix(kFileScheme.size());
        }
    }
    return MultiByteToWide(PercentDecode(path), codePage);
}

}  // namespace platform
