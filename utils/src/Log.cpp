/*
 * Formats one diagnostic line and writes it to the debugger output. A malformed format, a wrong
 * argument or a failed allocation drops the line.
 */
#include "utils/Log.h"

#include <limits>
#include <memory>
#include <new>

#include "platform/DebugOutput.h"
#include "platform/Process.h"
#include "platform/Threads.h"

namespace Utils {

void LogLineArgs(const wchar_t* format, std::span<const LogArg> args) {
    if (format == nullptr) {
        return;
    }
    const std::wstring_view formatText(format);
    // The length is measured first so the buffer can be sized exactly for this line.
    const int64_t length = FormattedLength(formatText, args);
    if (length < 0) {
        return;
    }
    // Room for the line and its terminating zero, with one to spare; the
    // size saturates instead of wrapping around.
    constexpr uint64_t kMaxChars = std::numeric_limits<size_t>::max() / sizeof(wchar_t);
    const uint64_t wanted = static_cast<uint64_t>(length);
    const size_t capacity = static_cast<size_t>(wanted > kMaxChars - 2 ? kMaxChars : wanted + 2);
    // Nothrow: when memory runs out, the line is lost and the caller does not get an exception.
    std::unique_ptr<wchar_t[]> buffer(new (std::nothrow) wchar_t[capacity]);
    if (!buffer) {
        return;
    }
    const int64_t written = FormatWideInto(formatText, args, buffer.get(), capacity);
    if (written < 0) {
        return;
    }
    platform::OutputDebugText(std::wstring_view(buffer.get(), static_cast<size_t>(written)));
}

// The process, thread and local time that stamp a log line.
LogMoment CurrentLogMoment() {
    return LogMoment{platform::CurrentProcessId(), platform::CurrentThreadId(),
                     platform::LocalTime()};
}

}  // namespace Utils
