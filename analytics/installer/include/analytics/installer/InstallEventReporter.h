#pragma once
// The task reports the installation pipeline's events make: the downloader
// start (once per run, whichever comes first of the launcher message and
// the first download start), the download start, success and failures, and
// the installation's end. The main window and the unattended mode each own
// one and feed it every event on their own thread, before they react to it.

#include <cstdint>
#include <optional>
#include <string>

// What the receiver of a download failure (1004) learned about the machine.
struct DownloadFailureFacts {
    double freeGiB = 0.0;     // free space of the download's drive, bytes / 2^30
    bool writable = false;    // the write probe in the download folder succeeded
    int32_t networkCode = 0;  // the connectivity check's state code
};

// The reason texts of the reports (each cut to 199 characters).
std::wstring DownloadFailureReason(long code, const std::wstring& message,
                                   const DownloadFailureFacts& facts);
std::wstring FailureReason(long code, const std::wstring& message);
std::wstring FileLengthFailureReason(long status);
// How much of the package a user who left had received, e.g. "1.已下载=35%".
std::wstring UserLeftReason(int downloadedPercent);

// The task of a user who left while the package downloaded (result Cancelled).
inline constexpr wchar_t kUserLeftTaskName[] = L"下载中退出";

class InstallEventReporter {
public:
    explicit InstallEventReporter(std::wstring abGroup);

    // The main window's private message 0x4C8.
    void OnLauncherMessage();
    // One pipeline event; `facts` is read for a download failure only.
    void OnEvent(int32_t code, double value, const std::wstring& text,
                 const DownloadFailureFacts& facts = {});

    // The user left while the package downloaded.
    void OnUserLeft(int downloadedPercent);

    bool downloaderStartReported() const { return downloaderStartReported_; }
    // Seconds since the last download start (0 before the first).
    float SecondsSinceDownloadStart() const;

private:
    void ReportDownloaderStart();
    void Report(const wchar_t* name, const std::wstring& reason, float elapsed);

    std::wstring abGroup_;
    bool downloaderStartReported_ = false;
    std::optional<uint64_t> downloadStartTick_;
};
