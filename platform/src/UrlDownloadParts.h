#pragma once
// Pieces shared by the URL download service's transports: the bind-status
// notifications and the file being written.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/UrlDownload.h"

namespace platform::url_download {

// Sends progress notifications to the caller's callback (which may be null)
// and remembers whether it asked to cancel. Lengths above 32 bits are scaled
// down so progress / maximum keeps its ratio.
class Notifier {
public:
    explicit Notifier(BindStatusCallback* callback) : callback_(callback) {}

    // False when the callback answered E_ABORT.
    bool notify(uint64_t progress, uint64_t maximum, uint32_t statusCode,
                std::wstring_view statusText = {});
    // DownloadingData, at most once per notice step of received bytes.
    bool received(uint64_t bytes, uint64_t maximum);
    bool aborted() const { return aborted_; }

private:
    BindStatusCallback* callback_;
    bool aborted_ = false;
    uint64_t lastNoticeBytes_ = 0;
};

// The downloaded bytes go to a temporary file beside the target, which
// replaces the target only when the download is complete; otherwise it is
// removed and the target stays as it was.
class TargetFile {
public:
    explicit TargetFile(std::wstring_view windowsPath);
    ~TargetFile();
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    bool open();  // false when the target's folder cannot be written
    // Whether the target's drive has `bytes` free (0: nothing announced).
    bool hasRoomFor(uint64_t bytes) const;
    bool write(const char* data, size_t size);
    bool commit();  // closes and renames onto the target

private:
    std::wstring folder_;
    std::string targetHostPath_;
    std::string temporaryHostPath_;
    FILE* file_ = nullptr;
    bool committed_ = false;
};

// A failing HRESULT for a transport error reaching the service's user.
inline constexpr HResult kInetESecurityProblem = static_cast<HResult>(0x800C000E);

HResult DownloadFileUrl(std::wstring_view url, TargetFile& target, Notifier& notifier);
HResult DownloadHttpUrl(const std::string& url, TargetFile& target, Notifier& notifier);

}  // namespace platform::url_download
