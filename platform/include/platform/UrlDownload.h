#pragma once
// The system's URL download service (the URL moniker's download-to-file):
// HTTP and HTTPS with redirects, "file:///" addresses naming Windows paths.
// It calls a bind-status callback on the calling thread while it works; the
// callback's progress answer can cancel the download. Results are HRESULTs.

#include <cstdint>
#include <string_view>

namespace platform {

using HResult = int32_t;
inline constexpr HResult kSOk = 0;
inline constexpr HResult kENotImpl = static_cast<HResult>(0x80004001);
inline constexpr HResult kEAbort = static_cast<HResult>(0x80004004);
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005);
inline constexpr HResult kInetEDownloadFailure = static_cast<HResult>(0x800C0008);
inline constexpr HResult kInetEResourceNotFound = static_cast<HResult>(0x800C0005);
inline constexpr HResult kInetECannotConnect = static_cast<HResult>(0x800C0004);
// A redirect the service does not follow: to a scheme other than http and
// https, or from https back to http.
inline constexpr HResult kInetERedirectFailed = static_cast<HResult>(0x800C0014);
// The target's drive has less free space than the announced length.
inline constexpr HResult kEDiskFull = static_cast<HResult>(0x80070070);

// Status codes of progress notifications (BINDSTATUS values).
inline constexpr uint32_t kBindStatusFindingResource = 1;
inline constexpr uint32_t kBindStatusConnecting = 2;
inline constexpr uint32_t kBindStatusRedirecting = 3;
inline constexpr uint32_t kBindStatusBeginDownloadData = 4;
inline constexpr uint32_t kBindStatusDownloadingData = 5;
inline constexpr uint32_t kBindStatusEndDownloadData = 6;

struct BindInfo {
    uint32_t codePage = 0;  // the callback may set it (65001 = UTF-8)
};

// The callback object (IBindStatusCallbackEx in the installer's terms). The
// service calls OnStartBinding, GetBindInfo, OnProgress (any number of times)
// and OnStopBinding; answers other than success are ignored except E_ABORT
// from OnProgress, which cancels the download.
class BindStatusCallback {
public:
    virtual HResult QueryInterface() = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HResult OnStartBinding(uint32_t reserved, void* binding) = 0;
    virtual HResult GetPriority(int32_t* priority) = 0;
    virtual HResult OnLowResource(uint32_t reserved) = 0;
    virtual HResult OnProgress(uint32_t progress, uint32_t progressMax, uint32_t statusCode,
                               const wchar_t* statusText) = 0;
    virtual HResult OnStopBinding(HResult result, const wchar_t* error) = 0;
    virtual HResult GetBindInfo(uint32_t* flags, BindInfo* info) = 0;
    virtual HResult OnDataAvailable(uint32_t flags, uint32_t size) = 0;
    virtual HResult OnObjectAvailable(void* object) = 0;
    virtual HResult GetBindInfoEx(uint32_t* flags, BindInfo* info) = 0;

protected:
    ~BindStatusCallback() = default;
};

// Downloads `url` to the Windows path `file` (replacing it). kSOk on success;
// a failing HResult for a connection failure, an HTTP status of 400 or more,
// a cancelled download or a file that cannot be written.
HResult DownloadUrlToFile(std::wstring_view url, std::wstring_view file,
                          BindStatusCallback* callback);

}  // namespace platform
