#pragma once
// The multi-part downloader: one header request learns the real URL, the
// length and the expected MD5 digest; the file is fetched as one range (below
// 20 MiB) or two ranges in parallel, each into its own part file on a
// detached thread with its own retry budget; a finishing thread joins the
// parts into the package and checks the digest. A failed part or a digest
// mismatch asks once per downloader for a retry (DL_CODE_RETRY); the part
// files stay for that run, which resumes them.
//
// Start is called by the owner only when no run is in flight, or from inside
// this downloader's own DL_CODE_RETRY event. Destruction waits for the run's
// threads.

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "download/CDownloader.h"

class CMTCurlDownloader;
namespace quibex {
class RunWorker;
}

// One byte range of the package and its part file. Position and status are
// written only by the range's worker; done is read by the progress hook on
// the other worker too.
struct DownloadPartNode {
    FILE* file = nullptr;
    int64_t position = 0;  // absolute offset of the next byte to receive
    int64_t end = 0;       // absolute offset of the range's last byte
    CURL* handle = nullptr;
    std::string url;
    std::string partPath;
    int status = -1;  // 0 complete, -1 to fetch, -2 no part file, else a libcurl code
    std::atomic<int64_t> done{0};
    CMTCurlDownloader* owner = nullptr;
};

class CMTCurlDownloader : public CDownloader {
public:
    static constexpr int64_t kPartBytes = 10485760;  // 10 MiB
    static constexpr int kMaxParts = 2;

    // Deletes the package file and both possible part files.
    CMTCurlDownloader(DownloadEventCallback callback, std::wstring url, std::wstring path);
    ~CMTCurlDownloader() override;
    CMTCurlDownloader(const CMTCurlDownloader&) = delete;
    CMTCurlDownloader& operator=(const CMTCurlDownloader&) = delete;

    void Start() override;

private:
    void Start_Down();
    [[nodiscard]] bool getRealDownloadUrl(const std::string& url);
    int downloadExe(DownloadPartNode& node);
    void downloadThreadFun(DownloadPartNode& node);
    void waitForFinishThreadFun();

    static size_t WritePart(char* data, size_t size, size_t count, void* node);
    static int ProgressHook(void* downloader, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    [[nodiscard]] bool JoinParts();
    void ReportFailedRun(int status);
    void ReleaseNodes();
    std::string PartPath(int index) const;
    void DeletePartFiles();
    void Send(int code, double value, const wchar_t* text);
    bool StartDetached(unsigned (*routine)(void*), void* argument);
    void Detach();

    std::vector<std::unique_ptr<DownloadPartNode>> parts_;
    DownloadEventCallback callback_;
    std::wstring path_;
    std::wstring url_;
    std::string realUrl_;
    int64_t fileLength_ = -1;
    std::string expectedDigest_;
    std::atomic<double> lastPercent_{0.0};
    std::atomic<int> runningParts_{0};
    std::atomic<int64_t> lastProgressSecond_{0};
    bool retried_ = false;
    // Detached threads of the run still touching this downloader.
    std::atomic<int> detachedThreads_{0};
    std::unique_ptr<quibex::RunWorker> worker_;
};
