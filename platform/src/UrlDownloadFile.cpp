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

namespace platform::url_download {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string PercentDecode(const std::string& text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

HResult DownloadFileUrl(std::wstring_view url, TargetFile& target, Notifier& notifier) {
    constexpr size_t kSchemeLength = 8;  // "file:///"
    std::string path = PercentDecode(WideToMultiByte(url.substr(kSchemeLength), kCodePageUtf8));
    std::wstring windowsPath = MultiByteToWide(path, kCodePageUtf8);
    std::optional<std::string> host = ToHostPath(windowsPath);
    if (!notifier.notify(0, 0, kBindStatusFindingResource, windowsPath)) {
        return kEAbort;
    }
    if (!host) {
        return kInetEResourceNotFound;
    }
    std::unique_ptr<FILE, FileCloser> source(std::fopen(host->c_str(), "rb"));
    std::optional<uint64_t> size = FileSize(windowsPath);
    if (!source || !size || DirectoryExists(windowsPath)) {
        return kInetEResourceNotFound;
    }
    if (!target.open()) {
        return kEFail;
    }
    if (!notifier.notify(0, *size, kBindStatusBeginDownloadData, url)) {
        return kEAbort;
    }
    std::vector<char> buffer(64 * 1024);
    uint64_t copied = 0;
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
    if (!notifier.notify(copied, copied, kBindStatusEndDownloadData, url)) {
        return kEAbort;
    }
    return target.commit() ? kSOk : kEFail;
}

}  // namespace platform::url_download
