#pragma once
// The diagnostic log: one formatted line per event on the debugger output
// (QUIBEX_DEBUG_OUTPUT), always on, no levels. Any thread may log.
//
// At a call site, name the logging function as the tag and give the message
// format as a wide literal; its conversions take the arguments that follow:
//
//   QUIBEX_LOG(L"CurlClient::Head", L"error:%d:%s", code, text);
//   QUIBEX_LOG(L"Utils::Thread::CallBack", L"THREAD BEGIN\r\n");
//
// A message put together at run time goes through QUIBEX_LOG_TEXT, which
// appends "\r\n"; its text is printed as it stands, a "%" in it included:
//
//   QUIBEX_LOG_TEXT(L"CDownloadInstaller::Start", message);
//
// The line starts with QUIBEX_LOG_PREFIX: process id, thread id, local time,
// the tag and the source line. Conversions are those of utils/WideFormat.h:
// "%s" takes wide text (const wchar_t* or std::wstring), "%d" int, "%lld"
// int64_t, "%f" double, "%%" a percent sign.

#include <cstdint>
#include <span>

#include "platform/Time.h"
#include "utils/WideFormat.h"

// Process id, thread id, local time, tag, source line.
#define QUIBEX_LOG_PREFIX L"<P%05d><T%05d><%04d-%02d-%02d %02d:%02d:%02d.%03d>(%s)<%04d>: "

namespace Utils {

// Formats a complete line (prefix already joined with the message format)
// and sends it to the debugger output; a line that cannot be formatted, or
// whose buffer cannot be had, is dropped.
void LogLineArgs(const wchar_t* format, std::span<const LogArg> args);

template <typename... Args>
void LogLine(const wchar_t* format, const Args&... args) {
    const LogArg all[] = {LogArg(0), LogArg(args)...};
    LogLineArgs(format, std::span<const LogArg>(all).subspan(1));
}

// What a line's prefix reports about the moment of logging.
struct LogMoment {
    uint32_t processId;
    uint32_t threadId;
    platform::SystemTime time;
};
LogMoment CurrentLogMoment();

// The logging statement behind the macros: takes the moment and logs
// (format, process id, thread id, year ... millisecond, tag, line, message
// arguments).
template <typename... Args>
void LogStatement(const wchar_t* format, const wchar_t* tag, int line, const Args&... args) {
    const LogMoment m = CurrentLogMoment();
    LogLine(format, m.processId, m.threadId, m.time.year, m.time.month, m.time.day, m.time.hour,
            m.time.minute, m.time.second, m.time.milliseconds, tag, line, args...);
}

}  // namespace Utils

// The logging statement; `tag` and `format` must be wide literals.
#define QUIBEX_LOG(tag, format, ...) \
    ::Utils::LogStatement(QUIBEX_LOG_PREFIX format, L"" tag, __LINE__ __VA_OPT__(, ) __VA_ARGS__)

// The logging statement for a message built at run time: printed as text,
// followed by "\r\n".
#define QUIBEX_LOG_TEXT(tag, text) \
    ::Utils::LogStatement(QUIBEX_LOG_PREFIX L"%s\r\n", L"" tag, __LINE__, (text))
