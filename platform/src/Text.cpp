/*
 * Converts between wide text and multi-byte text in the two code pages the layer supports, UTF-8
 * and GBK (iconv's CP936), and compares wide text without regard to case. The ANSI, OEM and
 * thread-ANSI selectors all resolve to one code page chosen by QUIBEX_ACP. UTF-8 goes through the
 * shared codec, GBK through an iconv descriptor opened for each call. An unsupported code page or
 * empty input gives an empty result.
 */
#include "platform/Text.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <optional>
#include <vector>

#include "TextCodec.h"

namespace platform {

namespace {

constexpr uint32_t kCodePageOem = 1;
constexpr uint32_t kCodePageThreadAnsi = 3;
const char* const kGbkCharset = "CP936";  // GBK with the euro sign at 0x80, as Windows has it

// An iconv conversion descriptor, closed with its owner.
class Converter {
public:
    // iconv_open reports failure as (iconv_t)-1, which valid() tests for, so the destructor closes
    // only a descriptor that actually opened.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

std::optional<uint32_t> ResolveCodePage(uint32_t codePage) {
    // These selectors follow QUIBEX_ACP: GBK when it is "936", UTF-8 otherwise.
    if (codePage == kCodePageAnsi || codePage == kCodePageOem || codePage == kCodePageThreadAnsi) {
        return AnsiCodePage();
    }
    if (codePage == kCodePageUtf8 || codePage == kCodePageGbk) {
        return codePage;
    }
    // Every other code page is unsupported and leads to an empty result.
    return std::nullopt;
}

std::wstring GbkToWide(std::string_view text) {
    Converter converter("UTF-16LE", kGbkCharset);
    if (!converter.valid()) {
        return {};
    }
    // iconv takes a non-const input pointer, so the text is copied first.
    std::string input(text);
    // Room for two output bytes per input byte, plus slack.
    std::vector<char> output(text.size() * 2 + 4);
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
        return {};  // invalid or incomplete sequence: Windows refuses the whole text
    }
    std::wstring result;
    const size_t produced = output.size() - outLeft;
    // Byte pairs are joined little-endian into units, e.g. bytes 2D 4E give U+4E2D; an odd
    // trailing byte is dropped.
    for (size_t i = 0; i + 1 < produced; i += 2) {
        const auto lo = static_cast<unsigned char>(output[i]);
        const auto hi = static_cast<unsigned char>(output[i + 1]);
        result.push_back(static_cast<wchar_t>(lo | (hi << 8)));
    }
    return result;
}

// Converts character by character so that one the code page lacks becomes
// '?' and the rest survives.
std::string WideToGbk(std::wstring_view text) {
    Converter converter(kGbkCharset, "UTF-16LE");
    if (!converter.valid()) {
        return {};
    }
    std::string result;
    result.reserve(text.size() * 2);
    size_t pos = 0;
    while (pos < text.size()) {
        // A high surrogate followed by a low one goes to iconv as one character of four bytes; any
        // other unit goes alone.
        size_t units = 1;
        const auto unit = static_cast<uint32_t>(text[pos]) & 0xFFFF;
        if (unit >= 0xD800 && unit <= 0xDBFF && pos + 1 < text.size()) {
            const auto low = static_cast<uint32_t>(text[pos + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                units = 2;
            }
        }
        char input[4];
        for (size_t i = 0; i < units; ++i) {
            const auto u = static_cast<uint32_t>(text[pos + i]) & 0xFFFF;
            input[2 * i] = static_cast<char>(u & 0xFF);
            input[2 * i + 1] = static_cast<char>(u >> 8);
        }
        char output[8];
        char* in = input;
        size_t inLeft = units * 2;
        char* out = output;
        size_t outLeft = sizeof output;
        if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            // The null call resets the descriptor's state after a failure, so the next character
            // starts clean.
            iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
            result.push_back('?');
        } else {
            result.append(output, sizeof output - outLeft);
        }
        pos += units;
    }
    return result;
}

}  // namespace

uint32_t AnsiCodePage() {
    const char* value = std::getenv("QUIBEX_ACP");
    // Only the exact value "936" selects GBK; unset or any other value selects UTF-8.
    if (value != nullptr && std::strcmp(value, "936") == 0) {
        return kCodePageGbk;
    }
    return kCodePageUtf8;
}

std::wstring MultiByteToWide(std::string_view text, uint32_t codePage) {
    const auto resolved = ResolveCodePage(codePage);
    if (!resolved || text.empty()) {
        return {};
    }
    if (*resolved == kCodePageUtf8) {
        // Strict decoding: one invalid byte sequence empties the whole result instead of being
        // replaced.
        return detail::Utf8ToWideStrict(text).value_or(std::wstring());
    }
    return GbkToWide(text);
}

std::string WideToMultiByte(std::wstring_view text, uint32_t codePage) {
    const auto resolved = ResolveCodePage(codePage);
    if (!resolved || text.empty()) {
        return {};
    }
    if (*resolved == kCodePageUtf8) {
        // This direction never refuses text: unpaired surrogates become U+FFFD.
        return detail::WideToUtf8Lossy(text);
    }
    return WideToGbk(text);
}

std::string WideToUtf8(std::wstring_view text) {
    return detail::WideToUtf8Lossy(text);
}

std::wstring Utf8ToWide(std::string_view bytes) {
    return detail::Utf8ToWideLossy(bytes);
}

bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Case rules of Unicode, whatever the process locale is.
    static const locale_t unicode =
        newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // The C.UTF-8 locale is built once on first use and kept for the process; when it cannot be
    // made, the lambda falls back to the process locale.
    const auto lower = [](wchar_t c) {
        return unicode != static_cast<locale_t>(nullptr)
                   ? towlower_l(static_cast<wint_t>(c), unicode)
                   : std::towlower(static_cast<std::wint_t>(c));
    };
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Equal units skip the lookup; other pairs compare lower-cased, so L"File" equals L"FILE".
        if (a[i] != b[i] && lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace platform
