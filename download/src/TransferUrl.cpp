#include "TransferUrl.h"

#include <optional>

#include "platform/Paths.h"
#include "utils/Text.h"

namespace {

constexpr char kFileScheme[] = "file:///";
constexpr size_t kFileSchemeLength = sizeof(kFileScheme) - 1;

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string PercentDecode(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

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
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    return encoded;
}

}  // namespace

bool IsFileUrl(const std::wstring& url) {
    return url.rfind(L"file:///", 0) == 0;
}

std::string TransferUrl(const std::string& url) {
    if (url.rfind(kFileScheme, 0) != 0) {
        return url;
    }
    std::wstring windowsPath = Utils::MultiByteToWide(PercentDecode(url.substr(kFileSchemeLength)));
    std::optional<std::string> host = platform::ToHostPath(windowsPath);
    if (!host) {
        return url;
    }
    return "file://" + PercentEncodePath(*host);
}
