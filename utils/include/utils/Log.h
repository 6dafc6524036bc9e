#pragma once
// The diagnostic log: one formatted line per event on the debugger output
// (QUIBEX_DEBUG_OUTPUT), always on, no levels. Any thread may log.
//
// At a call site, name the logging function as the tag and give the message
// as a wide literal; its conversions take the arguments that follow:
//
//   QUIBEX_LOG(L"CurlClient::Head", L"error:%d:%s", code, text);
//   QUIBEX_LOG(L"Utils::Thread::CallBack", L"THREAD BEGIN\r\n");
//
// A message put together at run time goes through QUIBEX_LOG_TEXT, which
// appends "\r\n"; its text is printed as it stands, a "%" in it included:
//
//   QUIBEX_LOG_TEXT(L"CDownloadInstaller::Start", message);
//
// Conversions follow the Windows wide formatter: "%s" takes wide text
// (const wchar_t* or std::wstring), "%d"/"%ld"/"%lld"/"%u"/"%x" integers,
// "%f"/"%e"/"%g" floating-point numbers, "%c" a character, "%%" a percent
// sign; flags, width and precision as usual ("%05d", "%.3f").

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Utils {

// One argument of a log line: an integer, a floating-point number or wide text.
class LogArg {
public:
    enum class Kind { Signed, Unsigned, Floating, Text, Pointer };

    template <typename T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T>) LogArg(T value)
        : kind_(Kind::Signed), signed_(value) {}
    template <typename T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T>) LogArg(T value)
        : kind_(Kind::Unsigned), unsigned_(value) {}
    template <typename T>
    requires std::is_enum_v<T> LogArg(T value)
        : LogArg(static_cast<std::underlying_type_t<T>>(value)) {}
    LogArg(double value) : kind_(Kind::Floating), floating_(value) {}
    LogArg(float value) : kind_(Kind::Floating), floating_(value) {}
    LogArg(const wchar_t* text) : kind_(Kind::Text), text_(text ? text : L"(null)") {}
    LogArg(const std::wstring& text) : kind_(Kind::Text), text_(text) {}
    LogArg(std::wstring_view text) : kind_(Kind::Text), text_(text) {}
    LogArg(const void* pointer) : kind_(Kind::Pointer), pointer_(pointer) {}

    Kind kind() const { return kind_; }
    int64_t asSigned() const;
    uint64_t asUnsigned() const;
    double asFloating() const;
    std::wstring_view asText() const { return text_; }

private:
    Kind kind_;
    int64_t signed_ = 0;
    uint64_t unsigned_ = 0;
    double floating_ = 0.0;
    std::wstring_view text_;
    const void* pointer_ = nullptr;
};

// Formats `format` with `args` as the wide formatter of Windows does; nullopt
// for a malformed format or a conversion without its argument.
std::optional<std::wstring> FormatWide(std::wstring_view format,
                                       std::initializer_list<LogArg> args);

// Formats a complete line (prefix already joined with the message format) and
// sends it to the debugger output; a line that cannot be formatted is dropped.
void LogLineArgs(const wchar_t* format, std::initializer_list<LogArg> args);

template <typename... Args>
void LogLine(const wchar_t* format, const Args&... args) {
    LogLineArgs(format, {LogArg(args)...});
}

// The prefix every line starts with: process id, thread id, local time, tag
// and source line.
#define QUIBEX_LOG_PREFIX L"<P%05d><T%05d><%04d-%02d-%02d %02d:%02d:%02d.%03d>(%s)<%04d>: "

// Takes the time and the ids of this moment and logs one line; called
// through the macros below.
void LogStatementArgs(const wchar_t* format, const wchar_t* tag, int line,
                      std::initializer_list<LogArg> messageArgs);

template <typename... Args>
void LogStatement(const wchar_t* format, const wchar_t* tag, int line, const Args&... args) {
    LogStatementArgs(format, tag, line, {LogArg(args)...});
}

}  // namespace Utils

// The logging statement; `tag` and `format` must be wide literals.
#define QUIBEX_LOG(tag, format, ...) \
    ::Utils::LogStatement(QUIBEX_LOG_PREFIX format, L"" tag, __LINE__ __VA_OPT__(, ) __VA_ARGS__)

// The logging statement for a message built at run time: printed as text,
// followed by "\r\n".
#define QUIBEX_LOG_TEXT(tag, text) \
    ::Utils::LogStatement(QUIBEX_LOG_PREFIX L"%s\r\n", L"" tag, __LINE__, (text))
