#include "utils/Text.h"

namespace Utils {

std::string WideToMultiByte(std::wstring_view text, uint32_t codePage) {
    return platform::WideToMultiByte(text, codePage);
}

std::wstring MultiByteToWide(std::string_view text, uint32_t codePage) {
    return platform::MultiByteToWide(text, codePage);
}

std::string Utf8ToAnsi(std::string_view utf8) {
    return WideToMultiByte(MultiByteToWide(utf8, platform::kCodePageUtf8), platform::kCodePageAnsi);
}

std::string UrlEncode(std::string_view text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x21 && byte <= 0x7E) {
            encoded.push_back(c);
        } else if (byte == 0x20) {
            encoded.push_back('+');
        } else {
            encoded.push_back('%');
            encoded.push_back(kHexDigits[byte >> 4]);
            encoded.push_back(kHexDigits[byte & 0x0F]);
        }
    }
    return encoded;
}

std::wstring UrlEncodeWide(std::wstring_view text) {
    const std::string utf8 = WideToMultiByte(text, platform::kCodePageUtf8);
    return MultiByteToWide(UrlEncode(utf8), platform::kCodePageUtf8);
}

std::wstring ReplaceAll(std::wstring text, std::wstring_view search,
                        std::wstring_view replacement) {
    // An empty search text would match forever.
    if (search.empty()) {
        return text;
    }
    // A replacement that holds the search text would be found again and
    // again; it gets one pass from left to right instead of a hang.
    const bool oneByOne = replacement.find(search) != std::wstring_view::npos;
    size_t from = 0;
    for (size_t at = text.find(search, from); at != std::wstring::npos;
         at = text.find(search, from)) {
        text.replace(at, search.size(), replacement);
        // Before `at` no occurrence was left, so a new one can only begin
        // where it overlaps the replacement: the same result as searching
        // from the beginning again.
        from = oneByOne ? at + replacement.size()
                        : (at >= search.size() - 1 ? at - (search.size() - 1) : 0);
    }
    return text;
}

std::string UrlDigestSegment(std::string_view url) {
    const size_t last = url.rfind('/');
    if (last == std::string_view::npos || last == 0) {
        return {};
    }
    const size_t previous = url.rfind('/', last - 1);
    if (previous == std::string_view::npos) {
        return {};
    }
    return std::string(url.substr(previous + 1, last - previous - 1));
}

std::wstring UIntToWString(uint32_t value) {
    return std::to_wstring(value);
}

}  // namespace Utils
