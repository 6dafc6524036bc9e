// "file:///" addresses: a Windows path after the three slashes, with %XX
// escapes, copied to the target.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "UrlDownloadParts.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Url.h"

namespace platform::url_download {

namespace {}  // namespace

HResult DownloadFileUrl(std::wstring_view url, TargetFile& target, Notifier& notifier) {
    // The URL is converted to UTF-8 bytes and decoded back as UTF-8, so %XX escapes of UTF-8 bytes
    // become whole characters.
    std::wstring windowsPath = FileUrlPath(WideToMultiByte(url, kCodePageUtf8), kCodePageUtf8);
    std::optional<std::string> host = ToHostPath(windowsPath);
    // FindingResource goes out before the host-path check, so the callback sees the path even when
    // it cannot be mapped.
    if (!notifier.notify(0, 0, kBindStatusFindingResource, windowsPath)) {
        return kEAbort;
    }
    if (!host) {
        return kInetEResourceNotFound;
    }
    OwnedFile source(std::fopen(host->c_str(), "rb"));
    std::optional<uint64_t> size = FileSize(windowsPath);
    // A directory is refused even when fopen and FileSize succeed on it.
    if (!source || !size || DirectoryExists(windowsPath)) {
        return kInetEResourceNotFound;
    }
    // The target is opened only after the source checks out, so a missing source leaves no
    // temporary file.
    if (!target.open()) {
        return kEFail;
    }
    if (!notifier.notify(0, *size, kBindStatusBeginDownloadData, url)) {
        return kEAbort;
    }
    std::vector<char> buffer(64 * 1024);
    uint64_t copied = 0;
    // fread returns 0 at end of file and on error; ferror below tells the two apart.
    while (size_t got = std::fread(buffer.data(), 1, buffer.size(), source.get())) {
        if (!target.write(buffer.data(), got)) {
            return kEFail;
        }
        copied += got;
        if (!notifier.received(copied, *size)) {
            return kEAbort;
        }
    }
    if (std::ferror(source.get())) {
        return kInetEDownloadFailure;
    }
    // Copied is passed as both values, so the final notice reads complete even if the file's size
    // changed during the copy.
    if (!notifier.notify(copied, copied, kBindStatusEndDownloadData, url)) {
        return kEAbort;
    }
    return target.commit() ? kSOk : kEFail;
}

}  // namespace platform::url_download
