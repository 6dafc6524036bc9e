#pragma once
// The wide formatter of the diagnostic log, with the conversions of the
// Windows wide printf family: "%s" takes wide text (narrow text in the ANSI
// code page is converted, as for "%S"), "%d" and "%ld" a 32-bit
// integer, "%lld" and "%I64d" a 64-bit one, "%u", "%x", "%X", "%o", "%c",
// "%f", "%e", "%g", "%p" and "%%", with flags, width and precision. The
// arguments carry their types, so a wrong argument is an error, never a
// wild read. No state; any thread.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Utils {

// One argument of a formatted line: an integer, a floating-point number,
// wide text, narrow text in the ANSI code page, or a pointer. Text is
// referred to, not copied: the argument must not outlive it.
class LogArg {
public:
    enum class Kind { Signed, Unsigned, Floating, Text, NarrowText, Pointer };

    template <typename T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T>) LogArg(T value)
        : kind_(Kind::Signed), integer_(static_cast<uint64_t>(value)) {}
    template <typename T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T>) LogArg(T value)
        : kind_(Kind::Unsigned), integer_(value) {}
    template <typename T>
    requires std::is_enum_v<T> LogArg(T value)
        : LogArg(static_cast<std::underlying_type_t<T>>(value)) {}
    LogArg(double value) : kind_(Kind::Floating), floating_(value) {}
    LogArg(float value) : kind_(Kind::Floating), floating_(value) {}
    LogArg(const wchar_t* text) : kind_(Kind::Text), text_(text ? text : L"(null)") {}
    LogArg(const std::wstring& text) : kind_(Kind::Text), text_(text) {}
    LogArg(std::wstring_view text) : kind_(Kind::Text), text_(text) {}
    LogArg(const char* text) : kind_(Kind::NarrowText), narrow_(text ? text : "(null)") {}
    LogArg(const std::string& text) : kind_(Kind::NarrowText), narrow_(text) {}
    LogArg(std::string_view text) : kind_(Kind::NarrowText), narrow_(text) {}
    LogArg(const void* pointer)
        : kind_(Kind::Pointer), integer_(reinterpret_cast<uintptr_t>(pointer)) {}

    Kind kind() const { return kind_; }
    // The integer's bits (two's complement for signed values).
    uint64_t integerBits() const { return integer_; }
    double floating() const { return floating_; }
    std::wstring_view text() const { return text_; }
    std::string_view narrowText() const { return narrow_; }

private:
    Kind kind_;
    uint64_t integer_ = 0;
    double floating_ = 0.0;
    std::wstring_view text_;
    std::string_view narrow_;
};

// The formatted text; nullopt for a malformed format, a conversion without
// its argument or an argument of the wrong kind.
std::optional<std::wstring> FormatWide(std::wstring_view format, std::span<const LogArg> args);
inline std::optional<std::wstring> FormatWide(std::wstring_view format,
                                              std::initializer_list<LogArg> args) {
    return FormatWide(format, std::span<const LogArg>(args.begin(), args.size()));
}

// The length of the formatted text in characters; -1 where FormatWide gives nullopt.
int64_t FormattedLength(std::wstring_view format, std::span<const LogArg> args);

// Formats into `buffer` of `capacity` characters, terminating zero included;
// the length written, or -1 (and an empty buffer) when the text does not fit
// or cannot be formatted.
int64_t FormatWideInto(std::wstring_view format, std::span<const LogArg> args, wchar_t* buffer,
                       size_t capacity);

}  // namespace Utils
