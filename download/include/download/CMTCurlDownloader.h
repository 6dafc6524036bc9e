#pragma once
// The multi-part downloader: one header request learns the real URL, the
// length and the expected MD5 digest; the file is fetched as one range (below
// 20 MiB) or two ranges in parallel, each into its own part file on a
// detached thread with its own retry budget; a finishing thread joins the
// parts into the package and checks the digest. A failed part or a digest
// mismatch asks once per downloader for a retry (DL_CODE_RETRY). The part
// files of a failed run stay, and every later run of this downloader resumes
// them: the retry, and a new Start after DL_CODE_FAIL.
//
// The digest is computed while the parts arrive, on a thread of its own that
// reads the first part file behind its transfer and then the second as far
// as it is written; part files kept from an earlier run are hashed from disk.
// The join reads every block it appends back from the package and compares
// it, so the digest of the parts is the digest of the package; when the
// digest cannot vouch for every byte, the package is read back whole.
//
// Ranges are written only when the server answers with the range asked for.
// When it does not, one range alone starts again from byte 0, and two ranges
// give way to one stream over the whole file, for this run and the next.
// Redirects lead to http and https only, never from https back to http; no
// range grows past its end; nothing is fetched without room on the drive;
// part files are never opened through a link, and new ones are created
// exclusively. The digest is taken only from the files the transfers wrote,
// and the package's name must still lead to the joined file once it is known.
//
// Start is called by the owner only when no run is in flight, or from inside
// this downloader's own DL_CODE_RETRY event. Destruction waits for the run's
// threads and deletes the part files, unless the user left (Leave).

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "download/CDownloader.h"
#include "platform/Files.h"

class CMTCurlDownloader;
class RangeAnswer;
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
    size_t index = 0;   // 0 or 1: the range's place in the package
    int64_t first = 0;  // absolute offset of the range's first byte
    // The part file its writer holds (or, for a part complete from an
    // earlier run, the one under its name).
    std::optional<platform::FileIdentity> identity;
    // The answer of the current attempt, checked before its first byte is
    // written; a refused one is never written.
    const RangeAnswer* answer = nullptr;
    bool answerChecked = false;
    bool rangeRefused = false;
    bool redirectRefused = false;  // the last attempt met a redirect not followed
};

class CMTCurlDownloader : public CDownloader {
public:
    static constexpr int64_t kPartBytes = 10485760;  // 10 MiB
    static constexpr int kMaxParts = 2;

    // Deletes the package file; part files an earlier installer kept are
    // resumed, and the digest judges their bytes like new ones.
    CMTCurlDownloader(DownloadEventCallback callback, std::wstring url, std::wstring path);
    ~CMTCurlDownloader() override;
    CMTCurlDownloader(const CMTCurlDownloader&) = delete;
    CMTCurlDownloader& operator=(const CMTCurlDownloader&) = delete;

    void Start() override;
    void Leave() override;
    [[nodiscard]] TransferFailure LastFailure() const override { return failures_.Get(); }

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

    // Makes the nodes of this run: one range, or two unless one stream
    // was asked for.
    void PrepareParts(const std::string& narrowPath);
    [[nodiscard]] bool RoomForParts() const;
    void LaunchParts();
    // The part's range was refused: one range starts again from byte 0
    // (true); with two, the run falls back to one stream (false).
    bool RestartRange(DownloadPartNode& node);
    // Fetches the package as one stream on this thread, after the ranges
    // were refused; false when the run has already been reported.
    bool RunOneStream();
    // Joins the parts and checks that the package's name leads to the joined
    // file, whose identity `joined` receives.
    [[nodiscard]] bool JoinParts(std::optional<platform::FileIdentity>* joined);
    void FollowDigest();
    // The digest of the joined package: the one computed in stream, or the
    // package read back; nullopt when the package is not the joined file.
    std::optional<std::string> PackageDigest(const platform::FileIdentity& joined);
    // A thread of the run that stopped on an exception ends the run.
    void FailOnException();
    void PartEnded();
    void ReportFailedRun(int status);
    void ReleaseNodes();
    std::string PartPath(int index) const;
    void DeletePartFiles();
    // Part files that hold no byte, and names that are no plain file (a
    // planted link), are no use to a later run.
    void DeleteUnresumablePartFiles();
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
    // The user left: transfers stop, the run ends without a verdict, the
    // part files stay.
    std::atomic<bool> leaving_{false};
    // Detached threads of the run still touching this downloader.
    std::atomic<int> detachedThreads_{0};
    // The finishing thread waits here for the last part worker.
    std::mutex partsMutex_;
    std::condition_variable partsEnded_;
    std::atomic<int64_t> corruptOffset_{-1};
    // A range was answered otherwise than asked while two were fetched.
    std::atomic<bool> rangesRefused_{false};
    // The server does not give ranges: every later run is one stream.
    bool oneStream_ = false;
    std::unique_ptr<DigestFollower> digest_;
    TransferFailureNote failures_;
    std::unique_ptr<quibex::RunWorker> worker_;
};
