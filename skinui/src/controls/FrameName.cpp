/*
 * Builds a frame file name from a printf-style pattern and a frame number. FormatFrameName copies
 * literal text and turns %% into %. It hands the single integer conversion to ReadConversion,
 * which parses flags, width, precision and length letters. Format then assembles the sign, prefix,
 * digits and padding. A pattern with no conversion, a second one or a non-integer one gives
 * nullopt, and the result is cut to kMaxFrameNameLength. Example: "img%03d.png" with frame 7 gives
 * "img007.png".
 */
#include "skinui/FrameName.h"

#include <algorithm>

namespace SkinUI {
namespace {

struct Conversion {
    bool leftAlign = false;
    bool plus = false;
    bool space = false;
    bool zeroPad = false;
    bool alternate = false;
    // A width of 0 means no padding. An unset precision behaves differently from a precision of 0.
    std::size_t width = 0;
    std::optional<std::size_t> precision;
    wchar_t type = 0;
};

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Digits after `at`, capped so a huge width cannot ask for a huge string.
std::size_t ReadNumber(std::wstring_view text, std::size_t& at) {
    std::size_t value = 0;
    while (at < text.size() && IsDigit(text[at])) {
        // Clamping at each step keeps value from overflowing. Every width above the limit reads as
        // the same number, and the final name is cut to the limit anyway.
        value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(text[at] - L'0'),
                                      kMaxFrameNameLength + 1);
        ++at;
    }
    return value;
}

// Reads one conversion after its '%'; nullopt when it is not an integer one.
std::optional<Conversion> ReadConversion(std::wstring_view text, std::size_t& at) {
    Conversion c;
    for (; at < text.size(); ++at) {
        const wchar_t flag = text[at];
        if (flag == L'-') {
            c.leftAlign = true;
        } else if (flag == L'+') {
            c.plus = true;
        } else if (flag == L' ') {
            c.space = true;
        } else if (flag == L'0') {
            c.zeroPad = true;
        } else if (flag == L'#') {
            c.alternate = true;
        } else {
            break;
        }
    }
    c.width = ReadNumber(text, at);
    if (at < text.size() && text[at] == L'.') {
        ++at;
        c.precision = ReadNumber(text, at);
    }
    // Length letters are skipped and change nothing; the argument is always the 32-bit frame.
    while (at < text.size() &&
           std::wstring_view(L"hlLqjzt").find(text[at]) != std::wstring_view::npos) {
        ++at;
    }
    if (at >= text.size() ||
        std::wstring_view(L"diuxXo").find(text[at]) == std::wstring_view::npos) {
        return std::nullopt;
    }
    c.type = text[at++];
    return c;
}

std::wstring Digits(std::uint64_t value, unsigned base, bool upper) {
    const wchar_t* symbols = upper ? L"0123456789ABCDEF" : L"0123456789abcdef";
    std::wstring digits;
    // The do-while makes zero still yield the single digit "0". Each new digit goes in front, so
    // the most significant digit ends up first.
    do {
        digits.insert(digits.begin(), symbols[value % base]);
        value /= base;
    } while (value != 0);
    return digits;
}

std::wstring Format(const Conversion& c, std::uint32_t frame) {
    std::wstring sign;
    std::uint64_t magnitude = frame;
    unsigned base = 10;
    if (c.type == L'd' || c.type == L'i') {
        // The argument is read as a signed 32-bit number, as the skins expect.
        const auto value = static_cast<std::int32_t>(frame);
        // Negating through 64 bits also covers the lowest int32. Example: frame 4294967295 prints
        // as -1 under %d but stays 4294967295 under %u.
        magnitude = value < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value))
                              : static_cast<std::uint64_t>(value);
        sign = value < 0 ? L"-" : (c.plus ? L"+" : (c.space ? L" " : L""));
    } else if (c.type == L'x' || c.type == L'X') {
        base = 16;
    } else if (c.type == L'o') {
        base = 8;
    }
    std::wstring digits = Digits(magnitude, base, c.type == L'X');
    if (c.precision) {
        // With precision 0 and value 0 no digits are printed, so "%.0d" of frame 0 is empty.
        if (*c.precision == 0 && magnitude == 0) {
            digits.clear();
        }
        if (digits.size() < *c.precision) {
            digits.insert(0, *c.precision - digits.size(), L'0');
        }
    }
    std::wstring prefix = sign;
    if (c.alternate && magnitude != 0 && base == 16) {
        prefix += c.type == L'X' ? L"0X" : L"0x";
    } else if (c.alternate && base == 8 && (digits.empty() || digits.front() != L'0')) {
        prefix += L"0";
    }
    const std::size_t length = prefix.size() + digits.size();
    if (length >= c.width) {
        return prefix + digits;
    }
    const std::size_t pad = c.width - length;
    if (c.leftAlign) {
        return prefix + digits + std::wstring(pad, L' ');
    }
    // Zeros go between the prefix and the digits. When a precision is given, the padding uses
    // spaces instead.
    if (c.zeroPad && !c.precision) {
        return prefix + std::wstring(pad, L'0') + digits;
    }
    return std::wstring(pad, L' ') + prefix + digits;
}

}  // namespace

std::optional<std::wstring> FormatFrameName(std::wstring_view pattern, std::uint32_t frame) {
    std::wstring out;
    bool converted = false;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const wchar_t c = pattern[at++];
        if (c != L'%') {
            out += c;
            continue;
        }
        if (at < pattern.size() && pattern[at] == L'%') {
            out += L'%';
            ++at;
            continue;
        }
        const auto conversion = ReadConversion(pattern, at);
        if (!conversion || converted) {
            return std::nullopt;
        }
        converted = true;
        out += Format(*conversion, frame);
    }
    if (!converted) {
        return std::nullopt;
    }
    if (out.size() > kMaxFrameNameLength) {
        out.resize(kMaxFrameNameLength);
    }
    return out;
}

}  // namespace SkinUI
