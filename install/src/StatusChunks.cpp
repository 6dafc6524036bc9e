/*
 * Turns raw status bytes, read in chunks, into text. Take keeps the unfinished last line of a full
 * read in held_ and puts it in front of the next chunk, and Rest decodes what is left once reading
 * ends. Decoding falls back to working line by line, so one undecodable line costs only itself.
 */
#include "install/StatusChunks.h"

#include <cstring>

#include "platform/Text.h"

namespace {

constexpr wchar_t kReplacementCharacter = 0xFFFD;

std::wstring DecodeLossy(std::string_view line) {
    std::wstring text;
    for (char c : line) {
        auto byte = static_cast<unsigned char>(c);
        // ASCII bytes are kept; each byte from 0x80 up becomes one replacement character.
        text += byte < 0x80 ? static_cast<wchar_t>(byte) : kReplacementCharacter;
    }
    return text;
}

}  // namespace

std::wstring StatusChunks::Decode(std::string_view bytes, int codePage) {
    if (bytes.empty()) {
        return {};
    }
    auto page = static_cast<uint32_t>(codePage);
    std::wstring text = platform::MultiByteToWide(bytes, page);
    // An empty result from non-empty input means the conversion failed.
    if (!text.empty()) {
        return text;
    }
    // One bad line must not take the deciding line beside it along.
    text.clear();
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        size_t stop = end == std::string_view::npos ? bytes.size() : end;
        std::string_view line = bytes.substr(start, stop - start);
        std::wstring decoded = platform::MultiByteToWide(line, page);
        text += decoded.empty() ? DecodeLossy(line) : decoded;
        if (end == std::string_view::npos) {
            break;
        }
        text += L'\n';
        start = end + 1;
    }
    return text;
}

bool StatusChunks::CanDecode(int codePage) {
    // A code page is accepted when a single "A" converts; negative values are refused before the
    // cast.
    return codePage >= 0 &&
           !platform::MultiByteToWide("A", static_cast<uint32_t>(codePage)).empty();
}

std::wstring StatusChunks::Take(const char* bytes, uint32_t count, int codePage) {
    const void* zero = std::memchr(bytes, 0, count);
    // Bytes from the first zero byte on are dropped.
    size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : count;
    std::string data = std::move(held_);
    held_.clear();
    data.append(bytes, length);
    // A line counts as cut only when the read filled kReadBytes, held no zero byte and ended
    // without a line feed; once data reaches kMaxHeldBytes it is decoded whole instead of held.
    bool cutLine = count == kReadBytes && zero == nullptr && !data.empty() && data.back() != '\n';
    if (cutLine && data.size() < kMaxHeldBytes) {
        size_t lastLineFeed = data.rfind('\n');
        size_t keep = lastLineFeed == std::string::npos ? 0 : lastLineFeed + 1;
        held_ = data.substr(keep);
        data.resize(keep);
    }
    return Decode(data, codePage);
}

std::wstring StatusChunks::Rest(int codePage) {
    std::string data = std::move(held_);
    held_.clear();
    return Decode(data, codePage);
}
