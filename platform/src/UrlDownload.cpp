/*
 * Downloads a file or HTTP(S) URL into a file while driving a bind-status callback. The callback
 * receives OnStartBinding, then GetBindInfo, then the transport's progress notices, then
 * OnStopBinding with the result. Both transports share a Notifier and a TargetFile. The Notifier
 * scales progress to 32 bits and latches cancellation. The TargetFile writes a temporary file
 * beside the target, renames it on commit, and otherwise deletes it in its destructor.
 */
#include "platform/UrlDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <exception>
#include <string>

#include "UrlDownloadParts.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace platform {

namespace url_download {

namespace {
// Received-data notices are spaced at least 64 KiB apart.
constexpr uint64_t kNoticeStepBytes = 64 * 1024;
// After this many taken temporary names, open gives up.
constexpr int kTemporaryNameAttempts = 100;
constexpr uint64_t kMaxNotifiedValue = 0xFFFFFFFFu;

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(text[i]) != std::towlower(prefix[i])) {
            return false;
        }
    }
    return true;
}

// The folder part of a Windows path; empty when it names no folder.
std::wstring FolderOf(std::wstring_view windowsPath) {
    // Either separator counts, e.g. "C:\dir\a.txt" gives "C:\dir" and "a.txt" gives an empty
    // string.
    size_t separator = windowsPath.find_last_of(L"\\/");
    return std::wstring(separator == std::wstring_view::npos ? std::wstring_view()
                                                             : windowsPath.substr(0, separator));
}

// Request targets carry no blanks, control characters or raw 8-bit bytes.
std::string EscapeForRequestLine(const std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : bytes) {
        // Space, controls, DEL and 8-bit bytes become %XX, e.g. 0x20 gives "%20". '%' itself is
        // kept, so existing escapes pass through unchanged.
        if (c <= 0x20 || c >= 0x7F) {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0xF];
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}
}  // namespace

bool Notifier::notify(uint64_t progress, uint64_t maximum, uint32_t statusCode,
                      std::wstring_view statusText) {
    // With no callback there is nobody to cancel, so the transfer continues.
    if (callback_ == nullptr) {
        return true;
    }
    // Both values are halved until the maximum fits, keeping the ratio. For example, 2^32 of 2^33
    // becomes 2^30 of 2^31.
    while (maximum > kMaxNotifiedValue) {
        maximum >>= 1;
        progress >>= 1;
    }
    // Progress can still exceed 32 bits when the maximum is small or 0 (unknown), so it is
    // clamped.
    progress = std::min(progress, kMaxNotifiedValue);
    std::wstring text(statusText);
    HResult answer = callback_->OnProgress(
        static_cast<uint32_t>(progress), static_cast<uint32_t>(maximum), statusCode, text.c_str());
    // aborted_ latches: once set, later notices return false whatever the callback answers.
    if (answer == kEAbort) {
        aborted_ = true;
    }
    return !aborted_;
}

bool Notifier::received(uint64_t bytes, uint64_t maximum) {
    // Silent until 64 KiB have arrived since the last notice, e.g. 65535 bytes stay quiet and
    // 65536 notify. Reaching the maximum always reports.
    if (bytes - lastNoticeBytes_ < kNoticeStepBytes && bytes != maximum) {
        return true;
    }
    lastNoticeBytes_ = bytes;
    return notify(bytes, maximum, kBindStatusDownloadingData);
}

TargetFile::TargetFile(std::wstring_view windowsPath) : folder_(FolderOf(windowsPath)) {
    // An unmappable path leaves targetHostPath_ empty, which makes open fail.
    if (std::optional<std::string> host = ToHostPath(windowsPath)) {
        targetHostPath_ = *host;
    }
}

TargetFile::~TargetFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    // Without a successful commit, the partial temporary file is deleted and the target is left as
    // it was.
    if (!committed_ && !temporaryHostPath_.empty()) {
        std::remove(temporaryHostPath_.c_str());
    }
}

bool TargetFile::hasRoomFor(uint64_t bytes) const {
    // Zero means no announced length, so there is nothing to check.
    if (bytes == 0) {
        return true;
    }
    // A drive that cannot tell its free space is left to the writes.
    std::optional<DiskSpace> space = GetDiskFreeSpace(folder_);
    // An empty folder or unknown free space passes, and any failure is left to the writes.
    return folder_.empty() || !space || space->availableToCaller >= bytes;
}

// A new temporary file of its own: created exclusively and never through a
// link, so nothing planted beside the target is truncated or written.
bool TargetFile::open() {
    // Repeated calls reuse the open file; with no host path, open fails.
    if (targetHostPath_.empty() || file_ != nullptr) {
        return file_ != nullptr;
    }
    for (int attempt = 0; attempt < kTemporaryNameAttempts && file_ == nullptr; ++attempt) {
        // For example, target + ".urldownload-1234-0", then "-1" and so on.
        std::string name = targetHostPath_ + ".urldownload-" + std::to_string(::getpid()) + "-" +
                           std::to_string(attempt);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Only a name collision moves on to the next attempt; any other error fails at once.
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        file_ = ::fdopen(fd, "wb");
        if (file_ == nullptr) {
            ::close(fd);
            ::unlink(name.c_str());
            return false;
        }
        // Recorded only once the file is open, so the destructor removes exactly this file.
        temporaryHostPath_ = name;
    }
    return file_ != nullptr;
}

bool TargetFile::write(const char* data, size_t size) {
    // A short write counts as failure.
    return file_ != nullptr && std::fwrite(data, 1, size, file_) == size;
}

bool TargetFile::commit() {
    if (file_ == nullptr) {
        return false;
    }
    bool closed = std::fclose(file_) == 0;
    // Cleared before the rename so the destructor cannot close the stream twice; a failed rename
    // leaves committed_ false, so the temporary file is removed.
    file_ = nullptr;
    if (!closed || std::rename(temporaryHostPath_.c_str(), targetHostPath_.c_str()) != 0) {
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace url_download

HResult DownloadUrlToFile(std::wstring_view url, std::wstring_view file,
                          BindStatusCallback* callback) {
    using namespace url_download;
    if (callback != nullptr) {
        callback->OnStartBinding(0, nullptr);
    }
    BindInfo info;
    uint32_t flags = 0;
    if (callback != nullptr) {
        callback->GetBindInfo(&flags, &info);
    }
    Notifier notifier(callback);
    TargetFile target(file);
    // Stays kEFail only if no branch assigns a result.
    HResult result = kEFail;
    // The scheme is matched case-insensitively here, unlike IsFileUrl.
    if (StartsWithNoCase(url, L"file:///")) {
        result = DownloadFileUrl(url, target, notifier);
    } else if (StartsWithNoCase(url, L"http://") || StartsWithNoCase(url, L"https://")) {
        // Without a code page from the callback the URL is in the ANSI code page.
        std::string bytes = WideToMultiByte(url, info.codePage);
        try {
            // A URL that converts to no bytes fails without a request.
            result = bytes.empty() ? kInetEDownloadFailure
                                   : DownloadHttpUrl(EscapeForRequestLine(bytes), target, notifier);
        } catch (const std::exception&) {
            // The HTTP library throws on addresses it cannot take; the
            // caller hears a failed download, never an exception.
            result = kInetEDownloadFailure;
        }
    } else {
        // Any other scheme is reported as not found.
        result = kInetEResourceNotFound;
    }
    if (callback != nullptr) {
        // The callback hears the final result, including aborts and failures.
        callback->OnStopBinding(result, nullptr);
    }
    return result;
}

}  // namespace platform
