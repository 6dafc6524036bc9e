#include "TransferUrl.h"

#include <optional>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Url.h"

namespace {

// Every byte but the unreserved ones and "/" as %XX, so libcurl reads the
// path back exactly.
std::string PercentEncodePath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : path) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                          c == '/';
        if (unreserved) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // The high nibble comes first, then the low one. For example, a space (0x20) becomes
            // %20 and the byte 0xE9 becomes %E9.
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    return encoded;
}

}  // namespace

std::string TransferUrl(const std::string& url) {
    if (!platform::IsFileUrl(url)) {
        return url;
    }
    std::wstring windowsPath = platform::FileUrlPath(url, platform::kCodePageAnsi);
    std::optional<std::string> host = platform::ToHostPath(windowsPath);
    if (!host) {
        return url;
    }
    return "file://" + PercentEncodePath(*host);
}
