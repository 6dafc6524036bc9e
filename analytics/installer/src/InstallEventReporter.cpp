/*
 * Turns installation pipeline events into task reports tagged with the owner's A/B group. OnEvent
 * maps each download or install code to a named task and builds its reason text through the
 * Formatted helpers, which write into a fixed 200-character buffer. The downloader-start task goes
 * out at most once, from whichever of OnLauncherMessage and the first download start comes first.
 * A download start stores the tick count from which SecondsSinceDownloadStart measures the elapsed
 * time of the success, install-success and user-left reports. Every report goes through
 * ReportTask, except the user-left one, which goes through ReportCancelledTask.
 */
#include "analytics/installer/InstallEventReporter.h"

#include <charconv>
#include <cwchar>
#include <system_error>
#include <utility>

#include "analytics/installer/InstallerAnalytics.h"
#include "download/DownloadEvent.h"
#include "install/InstallEvents.h"
#include "platform/Time.h"

namespace {

// The count includes the terminating null, so a reason keeps at most 199 characters.
constexpr size_t kReasonBufferChars = 200;

std::wstring Formatted(const wchar_t* format, auto... arguments) {
    wchar_t buffer[kReasonBufferChars] = {};
    const int written = std::swprintf(buffer, kReasonBufferChars, format, arguments...);
    if (written < 0) {
        // Too long for the buffer: swprintf leaves what fitted, cut at the end.
        buffer[kReasonBufferChars - 1] = L'\0';
    }
    return buffer;
}

// Two decimals with a decimal point whatever the process locale says, so
// the reason reads the same from every thread.
std::wstring TwoDecimals(double value) {
    char digits[64];
    // Fixed format with precision 2 rounds, e.g. 35.678 gives "35.68"; the ASCII digits widen one
    // to one into wchar_t.
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    if (result.ec != std::errc()) {
        // Reached when 64 characters cannot hold the fixed form, e.g. for 1e300, whose integer
        // part alone needs 301 digits.
        return L"0.00";
    }
    return std::wstring(digits, result.ptr);
}

}  // namespace

std::wstring DownloadFailureReason(long code, const std::wstring& message,
                                   const DownloadFailureFacts& facts) {
    return Formatted(
        L"1.code=%ld；2.msg=%ls；3.缓存磁盘容量=%lsG；4.缓存读写权限=%ls；5.服务器连接状态code=%d",
        code, message.c_str(), TwoDecimals(facts.freeGiB).c_str(),
        facts.writable ? L"可读" : L"无权限", static_cast<int>(facts.networkCode));
}

std::wstring FailureReason(long code, const std::wstring& message) {
    return Formatted(L":1.code=%ld；2.msg=%ls", code, message.c_str());
}

std::wstring FileLengthFailureReason(long status) {
    return Formatted(L"1.获取文件大小的状态码为=%ld；", status);
}

std::wstring UserLeftReason(int downloadedPercent) {
    // The doubled percent sign prints one literal '%' after the number.
    return Formatted(L"1.已下载=%d%%", downloadedPercent);
}

InstallEventReporter::InstallEventReporter(std::wstring abGroup) : abGroup_(std::move(abGroup)) {}

void InstallEventReporter::OnLauncherMessage() {
    if (!downloaderStartReported_) {
        ReportDownloaderStart();
    }
}

void InstallEventReporter::ReportDownloaderStart() {
    // The flag is set before the report goes out, so OnLauncherMessage and a download start never
    // both send it.
    downloaderStartReported_ = true;
    Report(L"下载器启动", L"", 0.0f);
}

float InstallEventReporter::SecondsSinceDownloadStart() const {
    if (!downloadStartTick_) {
        return 0.0f;
    }
    // Tick counts are in milliseconds, e.g. 12500 ms after the start gives 12.5 seconds.
    return static_cast<float>(platform::TickCount64() - *downloadStartTick_) / 1000.0f;
}

void InstallEventReporter::OnEvent(int32_t code, double value, const std::wstring& text,
                                   const DownloadFailureFacts& facts) {
    // The event value carries the error or status code; the cast truncates toward zero, so 404.0
    // gives 404.
    const long valueCode = static_cast<long>(value);
    switch (code) {
        case DL_CODE_START:
            if (!downloaderStartReported_) {
                ReportDownloaderStart();
            }
            // A later download start resets the timer, so elapsed times count from the latest
            // start.
            downloadStartTick_ = platform::TickCount64();
            Report(L"开始下载大包", L"", 0.0f);
            break;
        case DL_CODE_SUCCESS:
            Report(L"大包下载完毕", L"", SecondsSinceDownloadStart());
            break;
        case DL_CODE_FAIL:
            // Both download failure codes share one task name; only DL_CODE_FAIL adds the machine
            // facts to its reason.
            Report(L"下载失败原因", DownloadFailureReason(valueCode, text, facts), 0.0f);
            break;
        case DL_CODE_REASON:
            Report(L"下载失败原因", FailureReason(valueCode, text), 0.0f);
            break;
        case IST_CODE_SUCCESS:
            Report(L"安装成功", L"", SecondsSinceDownloadStart());
            break;
        case IST_CODE_FAIL:
            Report(L"安装失败原因", FailureReason(valueCode, text), 0.0f);
            break;
        // Any other code is ignored and reports nothing.
        default:
            break;
    }
}

void InstallEventReporter::OnUserLeft(int downloadedPercent) {
    ReportCancelledTask(kUserLeftTaskName, UserLeftReason(downloadedPercent),
                        SecondsSinceDownloadStart(), {{kAbPropertyKey, abGroup_}});
}

void InstallEventReporter::Report(const wchar_t* name, const std::wstring& reason, float elapsed) {
    ReportTask(name, reason, elapsed, {{kAbPropertyKey, abGroup_}});
}
