#pragma once
// The single-stream downloader: runs CurlClient on a worker thread, retries
// failed transfers within a budget (resuming from the part file), and checks
// the finished file against the MD5 digest in the real URL's last directory.
// The digest is computed while the file arrives, on a thread of its own that
// reads the part file behind the transfer; the file is read back whole only
// when that digest cannot vouch for every byte. The digest is taken only
// from the file the transfer wrote, and the package's name must still lead
// to that file once it is known.
// Created once and owned by the orchestrator; Start may be called again from
// inside this downloader's own DL_CODE_RETRY event.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "download/CDownloader.h"
#include "download/CurlClient.h"

namespace quibex {
class RunWorker;
}
class DigestFollower;

class CCurlDownloader : public CDownloader, private PartFileObserver {
public:
    // A "<path>.part" an earlier installer kept is resumed; the digest judges
    // its bytes like new ones.
    CCurlDownloader(DownloadEventCallback callback, std::wstring url, std::wstring path);
    ~CCurlDownloader() override;
    CCurlDownloader(const CCurlDownloader&) = delete;
    CCurlDownloader& operator=(const CCurlDownloader&) = delete;

    void Start() override;
    void Leave() override;
    [[nodiscard]] TransferFailure LastFailure() const override { return client_.LastFailure(); }

    // Spoils the package's byte at `offset` on disk right after it is written,
    // once, behind the digest's back.
    void CorruptByteOnDiskForTesting(int64_t offset) {
        client_.CorruptByteOnDiskForTesting(offset);
    }

private:
    void PartFileOpened(const std::string& ansiPath, int64_t size,
                        const std::string& realUrl) override;
    void PartFileWritten(int64_t size) override;
    // The digest of the finished file: the one computed in stream, or the
    // file read back; nullopt when the file at the path is not the file the
    // transfer wrote.
    std::optional<std::string> PackageDigest();
    // A run that stopped on an exception ends as a failed run.
    void FailOnException();

    // One run, on the worker thread.
    void dlThreadFun();
    static void ForwardProgress(void* owner, double speed, double unused, double percent);
    void Send(int code, double value, const wchar_t* text);

    DownloadEventCallback callback_;
    std::wstring path_;
    std::wstring url_;
    CurlClient client_;
    std::unique_ptr<DigestFollower> digest_;
    std::unique_ptr<quibex::RunWorker> worker_;
    bool digestRetried_ = false;
    std::atomic<bool> leaving_{false};
    double highestPercent_ = 0.0;  // of the current run, on its worker
};
