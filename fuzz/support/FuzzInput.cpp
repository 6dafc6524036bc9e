/*
 * Hands out the fuzzer's bytes front to back through one shrinking view, so values come out in the
 * order they are asked for. The free helpers turn byte strings into wide text, and PropertyFailed
 * ends the run.
 */
#include "FuzzInput.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Text.h"

namespace quibex::fuzz {

namespace {
constexpr uint32_t kUtf8 = 65001;
}

uint8_t FuzzInput::Byte() {
    if (rest_.empty()) {
        return 0;
    }
    auto byte = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
}

uint32_t FuzzInput::Range(uint32_t low, uint32_t high) {
    // A span above 256 takes a second byte as the low half. For [0, 0xFFFFFFFF] the span wraps to
    // 0, and the raw value is returned without a modulo.
    uint32_t span = high - low + 1;
    uint32_t value = Byte();
    if (span > 256) {
        value = value << 8 | Byte();
    }
    return span == 0 ? low + value : low + value % span;
}

std::string_view FuzzInput::Until(char separator) {
    size_t at = rest_.find(separator);
    std::string_view part = rest_.substr(0, at);
    // Without a separator everything is consumed; with one, the separator is skipped too, so
    // "ab\x01cd" gives "ab" and leaves "cd".
    rest_.remove_prefix(at == std::string_view::npos ? rest_.size() : at + 1);
    return part;
}

std::string_view FuzzInput::Rest() {
    std::string_view part = rest_;
    rest_ = {};
    return part;
}

std::wstring WideUnits(std::string_view bytes) {
    std::wstring text;
    // Pairs are little-endian and an odd last byte is dropped: 0x41 0x00 gives L'A'.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text += static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]) |
                                     static_cast<uint8_t>(bytes[i + 1]) << 8);
    }
    return text;
}

std::wstring WideFromUtf8(std::string_view bytes) {
    return platform::MultiByteToWide(bytes, kUtf8);
}

std::string Utf8FromWide(std::wstring_view text) {
    return platform::WideToMultiByte(text, kUtf8);
}

void PropertyFailed(const char* target, const std::string& what) {
    std::fprintf(stderr, "%s: property broken: %s\n", target, what.c_str());
    std::abort();
}

}  // namespace quibex::fuzz
