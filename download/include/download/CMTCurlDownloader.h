#pragma once
// The multi-part downloader: one header request learns the real URL, the
// length and the expected MD5 digest; the file is fetched as one range (below
// 20 MiB) or two ranges in parallel, each into its own part file on a
// detached thread with its own retry budget; a finishing thread joins the
// parts into the package and checks the digest. A failed part or a digest
// mismatch asks once per downloader for a retry (DL_CODE_RETRY); the part
// files stay for that run, which resumes them.
//
// The digest is computed while the parts arrive, on a thread of its own that
// reads the first part file behind its transfer and then the second as far
// as it is written; part files kept from an earlier run are hashed from disk.
// The join reads every block it appends back from the package and compares
// it, so the digest of the parts is the digest of the package; when the
// digest cannot vouch for every byte, the package is read back whole.
//
// Start is called by the owner only when no run is in flight, or from inside
// this downloader's own DL_CODE_RETRY event. Destruction waits for the run's
// threads.

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "download/CDownloader.h"

class CMTCurlDownloader;
class DigestFollower;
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
    size_t index = 0;  // 0 or 1: the range's place in the package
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

    // Spoils the package's byte at `offset` in its part file on disk right
    // after it is written, once, behind the digest's back.
    void CorruptByteOnDiskForTesting(int64_t offset) { corruptOffset_ = offset; }

private:
    void Start_Down();
    [[nodiscard]] bool getRealDownloadUrl(const std::string& url);
    int downloadExe(DownloadPartNode& node);
    void downloadThreadFun(DownloadPartNode& node);
    void waitForFinishThreadFun();

    static size_t WritePart(char* data, size_t size, size_t count, void* node);
    static int ProgressHook(void* downloader, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    [[nodiscard]] bool JoinParts();
    void FollowDigest();
    // The digest of the joined package: the one computed in stream, or the
    // package read back.
    std::string PackageDigest();
    void PartEnded();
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
    // The finishing thread waits here for the last part worker.
    std::mutex partsMutex_;
    std::condition_variable partsEnded_;
    std::atomic<int64_t> corruptOffset_{-1};
    std::unique_ptr<DigestFollower> digest_;
    std::unique_ptr<quibex::RunWorker> worker_;
};
