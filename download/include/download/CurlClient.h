#pragma once
// Fetches one file from one URL into one local path with libcurl's easy
// interface: learns the real URL and the length with header requests,
// refuses files below 1 MiB, writes into "<path>.part", resumes from what the
// part file holds and renames it to the path only after a complete transfer.
// Redirects lead to http and https only, never from https back to http. A
// resumed transfer is written only when the server answers with the range
// asked for; otherwise the part file starts again from byte 0. Nothing is
// written past the announced length, nothing is started without room for it
// on the drive, and the part file is never opened through a link.
// Once per second it hands speed and percent to its owner's hook. It never
// retries; its owner does. One Start at a time, on the owner's worker thread;
// libcurl's global initialisation is the entry point's.

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "download/DownloadEvent.h"
#include "download/TransferFailure.h"
#include "platform/Files.h"

class RangeAnswer;

// Told what reaches the part file, on the thread of the transfer: its path
// and size when a transfer opens it (bytes from earlier transfers included),
// then its size after every write.
class PartFileObserver {
public:
    virtual void PartFileOpened(const std::string& ansiPath, int64_t size,
                                const std::string& realUrl) = 0;
    virtual void PartFileWritten(int64_t size) = 0;

protected:
    ~PartFileObserver() = default;
};

class CurlClient {
public:
    // Called with (owner, download speed in bytes per second, 0.0, percent 0..100).
    using ProgressHook = void (*)(void* owner, double speed, double unused, double percent);

    static constexpr double kMinPackageBytes = 1048576.0;

    // Results of Start besides libcurl's codes.
    static constexpr int kPartFileUnavailable = -996;
    static constexpr int kNoHandle = -997;
    static constexpr int kLengthRefused = -998;
    // The drive has less free space than the bytes still to come.
    static constexpr int kNoRoom = kNoRoomForPackage;

    CurlClient(std::wstring url, std::wstring path, void* owner, ProgressHook hook);
    // Deletes the part file, unless it is kept for the next installer.
    ~CurlClient();
    CurlClient(const CurlClient&) = delete;
    CurlClient& operator=(const CurlClient&) = delete;

    // 0 when the file is complete at its path; otherwise -996, -997, -998 or
    // a libcurl code (or several OR-ed when options failed).
    [[nodiscard]] int Start();

    std::wstring GetFilePath(bool part) const;
    // What the failing requests of the last Start met.
    [[nodiscard]] TransferFailure LastFailure() const { return failures_.Get(); }

    // The transfer in flight stops at its next progress call (at least once
    // a second), and so does every later one; the part file outlives this
    // client. Any thread.
    void StopAndKeepPartFile() {
        keepPartFile_ = true;
        abort_ = true;
    }

    // Set before Start; null for none. Not owned.
    void SetPartFileObserver(PartFileObserver* observer) { observer_ = observer; }
    // Spoils the byte at `offset` of the part file on disk right after the
    // transfer wrote it, once, as a failing disk would.
    void CorruptByteOnDiskForTesting(int64_t offset) { corruptOffset_ = offset; }

    // A header-only request that follows redirects; the caller reads the
    // handle and cleans it up. Null when no handle can be made.
    CURL* Head(const std::string& url);
    std::string GetRealUrl(CURL* handle);
    // Content length of the handle's reply; -1.0 when unknown or when the
    // status is outside 200..399 (which is reported).
    double GetDownloadFileLength(CURL* handle);
    // Effective URL after redirects, with a fresh handle; `url` itself when
    // that yields nothing.
    std::string GetRealUrl_Str(const std::string& url);
    // Length announced for `url` without following redirects.
    double GetDownloadFileLength_Str(const std::string& url);

    // libcurl's transfer-information hook; non-zero aborts the transfer.
    static int ProgressCallback(void* client, curl_off_t dltotal, curl_off_t dlnow,
                                curl_off_t ultotal, curl_off_t ulnow);

    // The file the last complete transfer wrote, as its descriptor saw it;
    // the package at the path is that file.
    const std::optional<platform::FileIdentity>& WrittenFile() const { return written_; }
    // The last Start met a redirect that is not followed (its result is
    // then CURLE_UNSUPPORTED_PROTOCOL); a new attempt would meet it again.
    bool RedirectRefused() const { return redirectRefused_; }

    // What the header requests learned; kept from one Start to the next.
    const std::string& RealUrl() const { return realUrl_; }
    double FileLength() const { return fileLength_; }

private:
    struct PartWriter {
        CurlClient* client;
        FILE* file;
        const std::string* path;
        int64_t size;
        const RangeAnswer* answer;
        bool answerChecked = false;
        bool rangeRefused = false;
        bool tooLong = false;
    };
    static size_t AppendToPartFile(char* data, size_t size, size_t count, void* writer);
    // Whether the answer may be written where the part file ends.
    bool AnswerFits(PartWriter& writer) const;
    // The announced length as a byte count (the largest one for any length
    // beyond it).
    int64_t AnnouncedBytes() const;
    // Opens the part file for this transfer (0) or says why not.
    int OpenPartFile(const std::string& partPath, FILE** partFile);
    // Moves the complete part file to the final path and checks that the
    // name now leads to the file written.
    int PutInPlace(const std::string& partPath, const std::string& finalPath,
                   const std::optional<platform::FileIdentity>& written);
    void ReportLengthStatus(long status);

    std::wstring url_;
    std::wstring path_;
    void* owner_;
    CURL* handle_ = nullptr;
    ProgressHook progressHook_;
    double fileLength_ = -1.0;
    int64_t resumeOffset_ = -1;
    int64_t lastProgressSecond_ = 0;
    std::atomic<bool> abort_{false};
    std::atomic<bool> keepPartFile_{false};
    std::string realUrl_;
    PartFileObserver* observer_ = nullptr;
    bool redirectRefused_ = false;
    TransferFailureNote failures_;
    std::optional<platform::FileIdentity> written_;
    int64_t corruptOffset_ = -1;
};
