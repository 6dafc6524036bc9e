/*
 * Formats a wide printf-style string from a span of typed LogArg values, and rejects the whole
 * call on a missing or mismatched argument, an unknown conversion, "%n" or an oversized width.
 * Formatter walks the format once, copies literal characters, parses each directive into a
 * Directive and hands it to one conversion method, and everything is written through a Sink.
 * FormatWide runs Formatter twice: first with a counting Sink to size the string, then with a
 * writing one. FormatWideInto writes straight into a caller's buffer.
 */
#include "utils/WideFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/Text.h"

namespace Utils {

namespace {

// Counts the characters of a line, or writes them into a buffer sized by a
// counting pass before, so a line costs one allocation.
class Sink {
public:
    Sink() = default;
    Sink(wchar_t* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}
    // Characters past capacity_ are counted but not stored, so length() is always the full
    // formatted length; a default Sink has capacity zero and only counts.
    void put(wchar_t c) {
        if (length_ < capacity_) {
            buffer_[length_] = c;
        }
        ++length_;
    }
    void put(std::wstring_view text) {
        for (wchar_t c : text) {
            put(c);
        }
    }
    void put(std::string_view asciiText) {
        for (char c : asciiText) {
            put(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        }
    }
    void repeat(wchar_t c, int64_t count) {
        for (int64_t i = 0; i < count; ++i) {
            put(c);
        }
    }
    size_t length() const { return length_; }

private:
    wchar_t* buffer_ = nullptr;
    size_t capacity_ = 0;
    size_t length_ = 0;
};

// Narrow text in the ANSI code page; bytes that are no text there are shown
// one by one rather than dropped.
std::wstring WidenNarrow(std::string_view text) {
    std::wstring wide = platform::MultiByteToWide(text, platform::kCodePageAnsi);
    // An empty result from non-empty input is taken as a failed conversion. Each byte then becomes
    // the wide character of the same value, so 0xE9 becomes U+00E9.
    if (wide.empty() && !text.empty()) {
        for (char c : text) {
            wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        }
    }
    return wide;
}

struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int64_t width = 0;
    int64_t precision = -1;  // none
    int sizeBits = 32;       // of integer conversions: 8, 16, 32 or 64
    wchar_t conversion = 0;
};

// Longest width or precision taken from a format; more is a malformed format.
constexpr int64_t kMaxFieldWidth = 1 << 20;

// Keeps the read position in the format and the index of the next argument; each conversion takes
// its arguments in order, as printf does.
class Formatter {
public:
    Formatter(std::wstring_view format, std::span<const LogArg> args, Sink& sink)
        : format_(format), args_(args), sink_(sink) {}

    // Stops at the first rejected directive. Whatever was already put stays in the sink, so
    // callers must check the result before using it.
    bool run() {
        while (pos_ < format_.size()) {
            const wchar_t c = format_[pos_++];
            if (c != L'%') {
                sink_.put(c);
                continue;
            }
            if (!conversion()) {
                return false;
            }
        }
        return true;
    }

private:
    const LogArg* nextArg() {
        // Returns null once every argument is used, so a format that asks for more arguments than
        // were given fails.
        if (nextArg_ >= args_.size()) {
            return nullptr;
        }
        return &args_[nextArg_++];
    }

    bool peek(wchar_t c) const { return pos_ < format_.size() && format_[pos_] == c; }

    bool number(int64_t& value) {
        value = 0;
        while (pos_ < format_.size() && format_[pos_] >= L'0' && format_[pos_] <= L'9') {
            value = value * 10 + (format_[pos_++] - L'0');
            // Failing as soon as the value passes kMaxFieldWidth also keeps value * 10 from
            // overflowing. When there are no digits, the value stays 0.
            if (value > kMaxFieldWidth) {
                return false;
            }
        }
        return true;
    }

    // A width or precision given as "*" comes from an integer argument.
    bool starArgument(int64_t& value) {
        const LogArg* arg = nextArg();
        if (arg == nullptr ||
            (arg->kind() != LogArg::Kind::Signed && arg->kind() != LogArg::Kind::Unsigned)) {
            return false;
        }
        // Only the low 32 bits are read, as a signed int, which is the type printf reads for a
        // star; 0xFFFFFFF6 becomes -10.
        value = static_cast<int32_t>(arg->integerBits());
        return value <= kMaxFieldWidth && value >= -kMaxFieldWidth;
    }

    bool parseDirective(Directive& directive) {
        for (; pos_ < format_.size(); ++pos_) {
            const wchar_t f = format_[pos_];
            if (f == L'-') {
                directive.left = true;
            } else if (f == L'+') {
                directive.plus = true;
            } else if (f == L' ') {
                directive.space = true;
            } else if (f == L'#') {
                directive.alternate = true;
            } else if (f == L'0') {
                directive.zero = true;
            } else {
                break;
            }
        }
        if (peek(L'*')) {
            ++pos_;
            if (!starArgument(directive.width)) {
                return false;
            }
            // A negative star width means left-justified: -8 gives width 8 with left set.
            if (directive.width < 0) {
                directive.left = true;
                directive.width = -directive.width;
            }
        } else if (!number(directive.width)) {
            return false;
        }
        if (peek(L'.')) {
            ++pos_;
            if (peek(L'*')) {
                ++pos_;
                if (!starArgument(directive.precision)) {
                    return false;
                }
                // A negative star precision counts as no precision.
                if (directive.precision < 0) {
                    directive.precision = -1;
                }
            } else if (!number(directive.precision)) {
                return false;
            }
        }
        return parseSize(directive);
    }

    bool parseSize(Directive& directive) {
        const std::wstring_view rest = format_.substr(pos_);
        auto take = [&](std::wstring_view prefix, int bits) {
            if (rest.substr(0, prefix.size()) != prefix) {
                return false;
            }
            pos_ += prefix.size();
            directive.sizeBits = bits;
            return true;
        };
        // "l" is 32 bits wide, as long is on Windows.
        take(L"I64", 64) || take(L"I32", 32) || take(L"ll", 64) || take(L"hh", 8) ||
            take(L"h", 16) || take(L"l", 32) || take(L"L", 64) || take(L"j", 64) ||
            take(L"z", 64) || take(L"t", 64) || take(L"I", 64) || take(L"w", 32);
        // Longer prefixes are tried first so that "I64" and "ll" are not read as "I" or "l". A
        // format that ends after the size has no conversion letter and fails.
        if (pos_ >= format_.size()) {
            return false;
        }
        directive.conversion = format_[pos_++];
        return true;
    }

    void pad(const Directive& directive, int64_t contentLength, bool before) {
        const int64_t fill = directive.width - contentLength;
        // Runs once before and once after the content, and the spaces land on one side only: width
        // 6 with content 2 gives four spaces, after the content when left-justified and before it
        // otherwise.
        if (fill > 0 && directive.left != before) {
            sink_.repeat(L' ', fill);
        }
    }

    bool conversion() {
        // "%%" takes no argument and no flags, so it is checked before any directive parsing.
        if (peek(L'%')) {
            ++pos_;
            sink_.put(L'%');
            return true;
        }
        Directive directive;
        if (!parseDirective(directive)) {
            return false;
        }
        switch (directive.conversion) {
            case L'd':
            case L'i':
            case L'u':
            case L'x':
            case L'X':
            case L'o':
                return integer(directive);
            case L'f':
            case L'F':
            case L'e':
            case L'E':
            case L'g':
            case L'G':
            case L'a':
            case L'A':
                return floating(directive);
            case L's':
            case L'S':
            case L'Z':
                return text(directive);
            case L'c':
            case L'C':
                return character(directive);
            case L'p':
                return pointer(directive);
            default:
                return false;  // unknown, or "%n", which writes through a pointer
        }
    }

    bool integer(const Directive& directive) {
        const LogArg* arg = nextArg();
        if (arg == nullptr ||
            (arg->kind() != LogArg::Kind::Signed && arg->kind() != LogArg::Kind::Unsigned)) {
            return false;
        }
        // The argument is read at the conversion's width, as the formatter does.
        uint64_t bits = arg->integerBits();
        if (directive.sizeBits < 64) {
            // Masks to the directive's width: with "hh", the bits 0x1FF become 0xFF.
            bits &= (uint64_t{1} << directive.sizeBits) - 1;
        }
        bool negative = false;
        const bool isSigned = directive.conversion == L'd' || directive.conversion == L'i';
        // At a narrower width the sign is the top kept bit, and the magnitude is 2^width minus the
        // bits: "%hhd" of 0xFF gives 256 - 255 = 1 and prints "-1".
        if (isSigned && directive.sizeBits < 64 && (bits >> (directive.sizeBits - 1)) != 0) {
            negative = true;
            bits = (uint64_t{1} << directive.sizeBits) - bits;
        } else if (isSigned && directive.sizeBits == 64 && static_cast<int64_t>(bits) < 0) {
            negative = true;
            // Two's-complement negation gives the magnitude; for the most negative value it yields
            // 2^63, which is correct as an unsigned magnitude.
            bits = ~bits + 1;
        }
        const int base = (directive.conversion == L'x' || directive.conversion == L'X') ? 16
                         : directive.conversion == L'o'                                 ? 8
                                                                                        : 10;
        // 32 bytes hold the longest output, the 22 octal digits of a 64-bit value.
        char digits[32];
        char* end = digits;
        // A zero value with precision zero prints no digits.
        if (!(bits == 0 && directive.precision == 0)) {
            end = std::to_chars(digits, digits + sizeof digits, bits, base).ptr;
        }
        if (directive.conversion == L'X') {
            for (char* d = digits; d != end; ++d) {
                if (*d >= 'a' && *d <= 'f') {
                    *d = static_cast<char>(*d - 'a' + 'A');
                }
            }
        }
        std::string_view prefix;
        if (negative) {
            prefix = "-";
        } else if (isSigned && directive.plus) {
            prefix = "+";
        } else if (isSigned && directive.space) {
            prefix = " ";
        } else if (directive.alternate && bits != 0 && base == 16) {
            prefix = directive.conversion == L'X' ? "0X" : "0x";
        } else if (directive.alternate && base == 8 && digits[0] != '0') {
            prefix = "0";
        }
        const int64_t digitCount = end - digits;
        // Precision is a minimum digit count: "%.5d" of 42 gives "00042".
        const int64_t precisionZeros =
            directive.precision > digitCount ? directive.precision - digitCount : 0;
        int64_t content = static_cast<int64_t>(prefix.size()) + precisionZeros + digitCount;
        int64_t zeroFill = 0;
        // Zero fill applies only when the field is right-justified and has no precision, and it
        // goes between the prefix and the digits: "%06d" of -42 gives "-00042".
        if (directive.zero && !directive.left && directive.precision < 0 &&
            directive.width > content) {
            zeroFill = directive.width - content;
            content = directive.width;
        }
        pad(directive, content, true);
        sink_.put(prefix);
        sink_.repeat(L'0', zeroFill + precisionZeros);
        sink_.put(std::string_view(digits, static_cast<size_t>(digitCount)));
        pad(directive, content, false);
        return true;
    }

    bool floating(const Directive& directive) {
        const LogArg* arg = nextArg();
        if (arg == nullptr || arg->kind() != LogArg::Kind::Floating) {
            return false;
        }
        const double value = arg->floating();
        // Setting bit 0x20 lowercases an ASCII letter, so upper is true exactly when the
        // conversion letter was a capital.
        const wchar_t lower = static_cast<wchar_t>(directive.conversion | 0x20);
        const bool upper = directive.conversion != lower;
        const int precision = directive.precision < 0 ? 6 : static_cast<int>(directive.precision);
        std::string body;
        // The sign is read from the sign bit, so -0.0 prints a minus; to_chars only ever sees the
        // magnitude.
        const bool negative = std::signbit(value);
        const double magnitude = std::fabs(value);
        if (std::isnan(value)) {
            body = "nan";
        } else if (std::isinf(value)) {
            body = "inf";
        } else {
            const std::chars_format style = lower == L'f'   ? std::chars_format::fixed
                                            : lower == L'e' ? std::chars_format::scientific
                                            : lower == L'g' ? std::chars_format::general
                                                            : std::chars_format::hex;
            // A fixed double of up to 1e308 with the longest precision fits.
            body.resize(static_cast<size_t>(precision) + 400);
            // "%a" with no precision prints the shortest exact hex form; with a precision, it
            // prints that many hex digits.
            const auto result =
                (lower == L'a' && directive.precision < 0)
                    ? std::to_chars(body.data(), body.data() + body.size(), magnitude, style)
                    : std::to_chars(body.data(), body.data() + body.size(), magnitude, style,
                                    precision);
            if (result.ec != std::errc()) {
                return false;
            }
            body.resize(static_cast<size_t>(result.ptr - body.data()));
            // to_chars writes hex digits without "0x", so the prefix is added here.
            if (lower == L'a') {
                body.insert(0, "0x");
            }
        }
        if (upper) {
            for (char& c : body) {
                if (c >= 'a' && c <= 'z') {
                    c = static_cast<char>(c - 'a' + 'A');
                }
            }
        }
        std::string_view sign = negative ? "-" : directive.plus ? "+" : directive.space ? " " : "";
        int64_t content = static_cast<int64_t>(sign.size() + body.size());
        int64_t zeroFill = 0;
        // nan and inf are never zero-filled; they get spaces instead.
        if (directive.zero && !directive.left && std::isfinite(value) &&
            directive.width > content) {
            zeroFill = directive.width - content;
            content = directive.width;
        }
        pad(directive, content, true);
        sink_.put(sign);
        sink_.repeat(L'0', zeroFill);
        sink_.put(std::string_view(body));
        pad(directive, content, false);
        return true;
    }

    bool text(const Directive& directive) {
        const LogArg* arg = nextArg();
        if (arg == nullptr ||
            (arg->kind() != LogArg::Kind::Text && arg->kind() != LogArg::Kind::NarrowText)) {
            return false;
        }
        std::wstring converted;
        std::wstring_view value = arg->text();
        // Narrow text is widened first, so precision and width count wide characters.
        if (arg->kind() == LogArg::Kind::NarrowText) {
            converted = WidenNarrow(arg->narrowText());
            value = converted;
        }
        // Precision caps the characters shown: "%.3s" of "abcdef" gives "abc".
        if (directive.precision >= 0 && static_cast<size_t>(directive.precision) < value.size()) {
            value = value.substr(0, static_cast<size_t>(directive.precision));
        }
        pad(directive, static_cast<int64_t>(value.size()), true);
        sink_.put(value);
        pad(directive, static_cast<int64_t>(value.size()), false);
        return true;
    }

    bool character(const Directive& directive) {
        const LogArg* arg = nextArg();
        if (arg == nullptr ||
            (arg->kind() != LogArg::Kind::Signed && arg->kind() != LogArg::Kind::Unsigned)) {
            return false;
        }
        pad(directive, 1, true);
        // Only the low 16 bits are printed, as one wide character.
        sink_.put(static_cast<wchar_t>(arg->integerBits() & 0xFFFF));
        pad(directive, 1, false);
        return true;
    }

    bool pointer(const Directive& directive) {
        const LogArg* arg = nextArg();
        if (arg == nullptr || arg->kind() != LogArg::Kind::Pointer) {
            return false;
        }
        char digits[2 * sizeof(uintptr_t) + 1];
        const auto end = std::to_chars(digits, digits + sizeof digits, arg->integerBits(), 16).ptr;
        const int64_t digitCount = end - digits;
        // Pointers are zero-filled to every hex digit of a uintptr_t and printed in capitals; on a
        // 64-bit build, 0x1A2B prints as 0000000000001A2B.
        const int64_t zeros = static_cast<int64_t>(2 * sizeof(uintptr_t)) - digitCount;
        const int64_t content = zeros + digitCount;
        pad(directive, content, true);
        sink_.repeat(L'0', zeros);
        for (const char* d = digits; d != end; ++d) {
            sink_.put(static_cast<wchar_t>(*d >= 'a' ? *d - 'a' + 'A' : *d));
        }
        pad(directive, content, false);
        return true;
    }

    std::wstring_view format_;
    std::span<const LogArg> args_;
    Sink& sink_;
    size_t pos_ = 0;
    size_t nextArg_ = 0;
};

}  // namespace

int64_t FormattedLength(std::wstring_view format, std::span<const LogArg> args) {
    Sink counter;
    // Returns -1 when the formatter rejects the format or its arguments.
    if (!Formatter(format, args, counter).run()) {
        return -1;
    }
    return static_cast<int64_t>(counter.length());
}

int64_t FormatWideInto(std::wstring_view format, std::span<const LogArg> args, wchar_t* buffer,
                       size_t capacity) {
    if (buffer == nullptr || capacity == 0) {
        return -1;
    }
    // One place is kept for the terminator. Because the Sink counts past its capacity, a length
    // above capacity - 1 means the text did not fit, and the buffer is then left as an empty
    // string.
    Sink writer(buffer, capacity - 1);
    if (!Formatter(format, args, writer).run() || writer.length() > capacity - 1) {
        buffer[0] = L'\0';
        return -1;
    }
    buffer[writer.length()] = L'\0';
    return static_cast<int64_t>(writer.length());
}

std::optional<std::wstring> FormatWide(std::wstring_view format, std::span<const LogArg> args) {
    const int64_t length = FormattedLength(format, args);
    if (length < 0) {
        return std::nullopt;
    }
    // The counted length plus one for FormatWideInto's terminator, which pop_back then removes.
    // Both passes run the same format and arguments, so the second pass fits exactly.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    FormatWideInto(format, args, text.data(), text.size());
    text.pop_back();
    return text;
}

}  // namespace Utils
