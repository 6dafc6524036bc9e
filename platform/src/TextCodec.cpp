/*
 * Implements the UTF-8 and UTF-16 conversions and the name case folding declared in TextCodec.h,
 * with one decoder and one encoder shared by all three forms. DecodeUtf8 walks the bytes through
 * DecodeOne and writes UTF-16 with AppendUtf16; EncodeUtf8 walks the units through NextCodePoint
 * and writes bytes with AppendUtf8. The Form argument decides only what happens to input the other
 * side cannot hold.
 */
#include "TextCodec.h"

namespace platform::detail {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Decodes one UTF-8 sequence at `pos`; nullopt (and pos unchanged) when it is
// invalid. With `allowSurrogates` the three-byte forms of surrogates pass.
std::optional<char32_t> DecodeOne(std::string_view s, size_t& pos, bool allowSurrogates) {
    // Callers only pass pos below s.size(), so only the continuation bytes need the bounds check
    // further down.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // Leads C0 and C1 could only begin overlong two-byte forms, and 80 to BF are continuation
    // bytes, so these fall to the nullopt branch along with F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused rather than read past the end.
    if (pos + length > s.size()) {
        return std::nullopt;
    }
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms such as E0 80 80 for U+0000, and the upper bound rejects
    // F4 90 80 80 and above.
    if (value < minimum || value > 0x10FFFF || (!allowSurrogates && IsSurrogate(value))) {
        return std::nullopt;
    }
    pos += length;
    return value;
}

void AppendUtf16(std::wstring& out, char32_t c) {
    if (c >= 0x10000) {
        // Above U+FFFF the value is split into a surrogate pair: U+1F600 leaves 0xF600, which
        // gives D83D and DE00.
        c -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(c));
    }
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Reads one code point from UTF-16 at `pos`; an unpaired surrogate comes
// back as itself with `paired` false.
char32_t NextCodePoint(std::wstring_view s, size_t& pos, bool& paired) {
    // The mask keeps only the 16-bit unit where wchar_t is wider than 16 bits.
    char32_t unit = static_cast<char32_t>(s[pos]) & 0xFFFF;
    paired = true;
    ++pos;
    if (unit >= 0xD800 && unit <= 0xDBFF && pos < s.size()) {
        char32_t low = static_cast<char32_t>(s[pos]) & 0xFFFF;
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++pos;
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    if (IsSurrogate(unit)) {
        paired = false;
    }
    return unit;
}

// What a conversion does with what the other form cannot hold: refuse the
// whole text, put U+FFFD in its place, or (WTF-8) carry surrogates through.
enum class Form { Strict, Lossy, Wtf8 };

std::optional<std::wstring> DecodeUtf8(std::string_view bytes, Form form) {
    std::wstring out;
    out.reserve(bytes.size());
    size_t pos = 0;
    while (pos < bytes.size()) {
        auto c = DecodeOne(bytes, pos, form == Form::Wtf8);
        if (!c) {
            if (form == Form::Strict) {
                return std::nullopt;
            }
            // Lossy decoding skips one byte per failure, so the bytes 41 FF FE 42 become A, two
            // U+FFFD, then B.
            ++pos;
            c = kReplacement;
        }
        AppendUtf16(out, *c);
    }
    return out;
}

std::optional<std::string> EncodeUtf8(std::wstring_view text, Form form) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        bool paired = true;
        char32_t c = NextCodePoint(text, pos, paired);
        if (!paired) {
            if (form == Form::Strict) {
                return std::nullopt;
            }
            if (form == Form::Lossy) {
                c = kReplacement;
            }
        }
        // In WTF-8 an unpaired surrogate keeps its value and is written in its three-byte form,
        // e.g. D800 as ED A0 80.
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

std::optional<std::wstring> Utf8ToWideStrict(std::string_view bytes) {
    return DecodeUtf8(bytes, Form::Strict);
}

std::optional<std::string> WideToUtf8Strict(std::wstring_view text) {
    return EncodeUtf8(text, Form::Strict);
}

// Only the strict forms can fail.
std::wstring Utf8ToWideLossy(std::string_view bytes) {
    return *DecodeUtf8(bytes, Form::Lossy);
}

std::string WideToUtf8Lossy(std::wstring_view text) {
    return *EncodeUtf8(text, Form::Lossy);
}

std::string WideToWtf8(std::wstring_view text) {
    return *EncodeUtf8(text, Form::Wtf8);
}

std::wstring Wtf8ToWide(std::string_view bytes) {
    return *DecodeUtf8(bytes, Form::Wtf8);
}

wchar_t FoldCase(wchar_t c) {
    const auto u = static_cast<char32_t>(c) & 0xFFFF;
    const auto shift = [&](char32_t by) { return static_cast<wchar_t>(u - by); };
    // ASCII a to z fold to A to Z by subtracting 0x20; other ASCII comes back unchanged.
    if (u >= U'a' && u <= U'z') {
        return shift(0x20);
    }
    if (u < 0x80) {
        return c;
    }
    // Latin-1 letters, Greek and Cyrillic: the ranges file names use.
    if ((u >= 0xE0 && u <= 0xFE && u != 0xF7) || (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2) ||
        (u >= 0x430 && u <= 0x44F)) {
        // E.g. 0xE9 becomes 0xC9; 0xF7 and 0x3C2 are left out because the code points 0x20 below
        // them are not their capitals.
        return shift(0x20);
    }
    if (u >= 0x450 && u <= 0x45F) {
        // 0x450 to 0x45F fold to 0x400 to 0x40F.
        return shift(0x50);
    }
    // Latin Extended-A pairs an upper-case letter with the next code point.
    const bool oddLower = (u >= 0x101 && u <= 0x137) || (u >= 0x14B && u <= 0x177);
    const bool evenLower = (u >= 0x13A && u <= 0x148) || (u >= 0x17A && u <= 0x17E);
    // E.g. 0x101 becomes 0x100 and 0x13C becomes 0x13B; 0x131 is left alone because 0x130 is not
    // its capital.
    if ((oddLower && u % 2 == 1 && u != 0x131) || (evenLower && u % 2 == 0)) {
        return shift(1);
    }
    // Full-width a to z fold to full-width A to Z.
    if (u >= 0xFF41 && u <= 0xFF5A) {
        return shift(0x20);
    }
    return c;
}

std::wstring FoldCase(std::wstring_view text) {
    // Folding works unit by unit, so the length never changes and surrogate halves pass through
    // unchanged.
    std::wstring out(text);
    for (auto& c : out) {
        c = FoldCase(c);
    }
    return out;
}

bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        // Both sides are folded to upper case, so L"readme.txt" equals L"README.TXT".
        if (FoldCase(a[i]) != FoldCase(b[i])) {
            return false;
        }
    }
    return true;
}

std::wstring Widen(std::string_view ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

}  // namespace platform::detail
