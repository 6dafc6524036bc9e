/*
 * Downloads one package with libcurl as several byte ranges fetched in parallel, each into its own
 * part file, then joins the parts into the package and checks its MD5 against the digest segment
 * of the server's final URL. Start runs Start_Down on the worker: it resolves the final URL and
 * length, builds one node per range (resuming part files left by an earlier run), checks drive
 * room, starts the digest follower, and launches a detached thread per range plus a detached
 * finishing thread. Range threads share the node list, the running-range counter and the leaving
 * and refused-range flags; the finishing thread waits for the counter to reach zero before it
 * judges the run. A refused range turns the run into a single stream; the verdict goes out through
 * Send as success, one retry, or failure.
 */
#include "download/CMTCurlDownloader.h"

#include <algorithm>

#include "DiskFaults.h"
#include "DriveRoom.h"
#include "PartJoin.h"
#include "RangeAnswer.h"
#include "RedirectGuard.h"
#include "TransferLimits.h"
#include "TransferUrl.h"
#include "WrittenFile.h"
#include "app/settings/InstallerSettings.h"
#include "download/DigestFollower.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Threads.h"
#include "platform/Time.h"
#include "platform/Url.h"
#include "utils/Folders.h"
#include "utils/Log.h"
#include "utils/RunWorker.h"
#include "utils/Text.h"

namespace {

// Each range starts with 12 points: a partial transfer costs 1 and any other failure 2, so a range
// makes at most 13 attempts when every one ends early, and 7 when none does.
constexpr int kAttemptBudget = 12;
// The value downloadExe gives when a range ended before its last byte; it is the cheap failure in
// the budget.
constexpr int kPartialTransfer = 18;
// Node statuses below zero, so they never meet a libcurl code; 0 means the range is complete.
constexpr int kNoPartFile = -2;
constexpr int kToFetch = -1;
constexpr int kStoppedByException = -3;
// Status of an attempt whose answer did not hold the range asked for, set from the write
// callback's check.
constexpr int kRangeRefused = 33;
// Below this length the package is not worth ranges: resolving fails, and Start_Down resolves
// again instead of reusing it.
constexpr int64_t kMinLength = 256;
constexpr uint32_t kRetryPauseMs = 400;
// Pause after each range thread is launched, so the ranges do not connect at the same instant.
constexpr uint32_t kPartStartPauseMs = 100;
// Large receive chunks: fewer callbacks and writes per byte on a fast link.
constexpr long kReceiveBufferBytes = 512 * 1024;
constexpr size_t kDigestLength = 32;
constexpr wchar_t kMethod[] = L"LibCurl";

// Claims every body byte of the length request, so nothing of it is written anywhere.
size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

std::wstring CurlText(int code) {
    return Utils::MultiByteToWide(curl_easy_strerror(static_cast<CURLcode>(code)),
                                  platform::kCodePageUtf8);
}

// Unbuffered: every write reaches the file at once, where the digest reads it.
FILE* OpenUnbuffered(const std::string& ansiPath, const char* mode) {
    FILE* file = platform::OpenFile(ansiPath.c_str(), mode);
    if (file != nullptr) {
        // setvbuf must come before any other operation on the stream, hence right after the open.
        std::setvbuf(file, nullptr, _IONBF, 0);
    }
    return file;
}

}  // namespace

CMTCurlDownloader::CMTCurlDownloader(DownloadEventCallback callback, std::wstring url,
                                     std::wstring path)
    : callback_(std::move(callback)),
      path_(std::move(path)),
      url_(std::move(url)),
      digest_(std::make_unique<DigestFollower>()),
      worker_(std::make_unique<quibex::RunWorker>()) {
    // Only the package path is cleared here; part files of an earlier run stay to be resumed.
    platform::RemoveFileNarrow(Utils::WideToMultiByte(path_).c_str());
}

CMTCurlDownloader::~CMTCurlDownloader() {
    // The worker is joined first, then the detached range and finishing threads are awaited, since
    // they use the digest and the nodes released after them.
    worker_.reset();
    while (detachedThreads_.load() > 0) {
        platform::Sleep(10);
    }
    digest_.reset();
    ReleaseNodes();
    if (leaving_) {
        DeleteUnresumablePartFiles();  // the bytes received wait for the next installer
        return;
    }
    // Bytes kept for 重新安装 go with the downloader, as the single stream's
    // part file does: no piece of the package outlives the installer.
    DeletePartFiles();
}

void CMTCurlDownloader::Leave() {
    // ProgressHook sees the flag and aborts every transfer, which ends the range threads.
    leaving_ = true;
}

void CMTCurlDownloader::Start() {
    bool started = worker_->StartNew(this, [](void* self) -> uint32_t {
        auto* downloader = static_cast<CMTCurlDownloader*>(self);
        try {
            downloader->Start_Down();
        } catch (...) {
            downloader->FailOnException();
        }
        return 0;
    });
    if (!started) {
        Send(DL_CODE_FAIL, 0.0, kMethod);
    }
}

void CMTCurlDownloader::Send(int code, double value, const wchar_t* text) {
    if (callback_) {
        callback_(code, value, text);
    }
}

std::string CMTCurlDownloader::PartPath(int index) const {
    // For package path "a.exe" and index 2 this gives "a.exe_2", the same name PrepareParts
    // builds.
    return Utils::WideToMultiByte(path_) + "_" + std::to_string(index);
}

void CMTCurlDownloader::DeletePartFiles() {
    for (int i = 0; i < kMaxParts; ++i) {
        platform::RemoveFileNarrow(PartPath(i).c_str());
    }
}

void CMTCurlDownloader::DeleteUnresumablePartFiles() {
    // Only part files holding bytes survive; an empty or missing one is removed.
    for (int i = 0; i < kMaxParts; ++i) {
        const std::string part = PartPath(i);
        std::optional<platform::FileIdentity> held = platform::IdentifyFileNarrow(part.c_str());
        // A link or anything but a plain file under the name is removed, never
        // followed; nothing removable is there when the name is free.
        if (!held || held->size == 0) {
            platform::RemoveFileNarrow(part.c_str());
        }
    }
}

bool CMTCurlDownloader::StartDetached(unsigned (*routine)(void*), void* argument) {
    // Counted before the start, so the destructor never sees zero while a thread is about to run;
    // undone when no thread starts.
    ++detachedThreads_;
    if (!platform::StartDetachedThread(routine, argument)) {
        --detachedThreads_;
        return false;
    }
    return true;
}

void CMTCurlDownloader::Detach() {
    --detachedThreads_;
}

void CMTCurlDownloader::Start_Down() {
    Send(DL_CODE_START, 1.0, L"");
    QUIBEX_LOG(L"CMTCurlDownloader::Start_Down", L"start download\r\n");
    failures_.Clear();
    const std::string narrowPath = Utils::WideToMultiByte(path_);
    const std::string narrowUrl = TransferUrl(
        platform::IsFileUrl(url_) ? Utils::WideToMultiByte(url_)
                                  : Utils::WideToMultiByte(url_, platform::kCodePageUtf8));
    // Any package left at the path would otherwise stand in the way of the rename that finishes
    // the join.
    platform::RemoveFileNarrow(narrowPath.c_str());
    // Part files of an earlier run are resumed; the digest judges their bytes.
    if (realUrl_.empty() || fileLength_ < kMinLength) {
        // Resolving runs when there is no URL yet or the last one failed; a retry reuses the URL
        // and length so resumed part files keep their ranges.
        if (!getRealDownloadUrl(narrowUrl)) {
            if (leaving_) {
                return;  // the user left: no verdict
            }
            Send(DL_CODE_FAIL, 0.0, kMethod);
            return;
        }
    }
    PrepareParts(narrowPath);
    // Room is judged after the nodes exist, since it depends on what the resumed parts already
    // hold.
    if (!RoomForParts()) {
        ReleaseNodes();
        DeleteUnresumablePartFiles();  // the ones just made
        Send(DL_CODE_FAIL, static_cast<double>(kNoRoomForPackage), kMethod);
        return;
    }
    // Begin opens the part files before any range thread writes, so every Written call finds a
    // digest in progress.
    FollowDigest();
    LaunchParts();
    bool finishing = StartDetached(
        [](void* self) -> unsigned {
            auto* downloader = static_cast<CMTCurlDownloader*>(self);
            try {
                downloader->waitForFinishThreadFun();
            } catch (...) {
                downloader->FailOnException();
            }
            downloader->Detach();
            return 0;
        },
        this);
    if (!finishing) {
        waitForFinishThreadFun();  // no thread to spare: finish on this one
    }
}

void CMTCurlDownloader::FailOnException() {
    QUIBEX_LOG(L"CMTCurlDownloader::waitForFinishThreadFun",
               L"the run stopped on an exception\r\n");
    try {
        digest_->Abandon();
        Send(DL_CODE_FAIL, 0.0, kMethod);
    } catch (...) {
        // Nothing may leave the thread; the receiver's failure is its own.
    }
}

// The count is the length over kPartBytes, clamped to 1..kMaxParts, and the last range takes the
// remainder: a 1003-byte package in 4 ranges gets 0-249, 250-499, 500-749 and 750-1002.
void CMTCurlDownloader::PrepareParts(const std::string& narrowPath) {
    const int64_t count =
        oneStream_ ? 1 : std::clamp<int64_t>(fileLength_ / kPartBytes, 1, kMaxParts);
    const int64_t partSize = fileLength_ / count;
    ReleaseNodes();
    for (int64_t i = 0; i < count; ++i) {
        auto node = std::make_unique<DownloadPartNode>();
        const int64_t first = i * partSize;
        const int64_t size = partSize + (i == count - 1 ? fileLength_ % count : 0);
        node->owner = this;
        node->index = static_cast<size_t>(i);
        node->url = realUrl_;
        node->partPath = narrowPath + "_" + std::to_string(i);
        std::optional<platform::FileIdentity> held =
            platform::IdentifyFileNarrow(node->partPath.c_str());
        if (!held || static_cast<int64_t>(held->size) > size) {
            // Longer than its range, or not a file of ours at all (a link
            // planted there included, which goes without being followed).
            platform::RemoveFileNarrow(node->partPath.c_str());
            held.reset();
        }
        // A held part file resumes its range: with first 250 and 40 bytes held, fetching starts at
        // 250 + 40 = 290.
        const int64_t already = held ? static_cast<int64_t>(held->size) : 0;
        node->done = already;
        node->first = first;
        node->position = first + already;
        node->end = first + size - 1;
        node->handle = curl_easy_init();
        // A part already filling its range is complete: no file is opened, but its identity is
        // kept for the digest and the join.
        if (node->position > node->end) {
            node->status = 0;
            node->identity = held;
        } else {
            node->status = kToFetch;
            // A part file is resumed only when it is one; a new one is
            // created, and nothing planted under its name is written through.
            node->file = OpenUnbuffered(node->partPath, held ? "ab+" : "ab+x");
            if (node->file == nullptr) {
                node->status = kNoPartFile;
            } else {
                node->identity = platform::IdentifyOpenFile(node->file);
            }
        }
        parts_.push_back(std::move(node));
    }
}

// Needs the bytes still to fetch in every range plus each part after the first once more, as the
// join appends it: two 100-byte ranges with 40 bytes held in the first need 60 + 100 + 100 = 260.
bool CMTCurlDownloader::RoomForParts() const {
    // Counted without overflow: a server may announce any length.
    int64_t needed = 0;
    auto add = [&needed](int64_t bytes) {
        // Saturates at INT64_MAX instead of wrapping, so a huge announced length fails the room
        // check.
        needed = bytes > INT64_MAX - needed ? INT64_MAX : needed + bytes;
    };
    for (size_t i = 0; i < parts_.size(); ++i) {
        const DownloadPartNode& node = *parts_[i];
        if (node.position <= node.end) {
            add(node.end - node.position + 1);
        }
        if (i > 0) {
            add(node.end - node.first + 1);  // the join copies it once more
        }
    }
    return DriveHasRoom(path_, needed, L"CMTCurlDownloader::Start_Down");
}

void CMTCurlDownloader::LaunchParts() {
    for (auto& node : parts_) {
        if (node->status != kToFetch) {
            continue;
        }
        // Counted before the thread starts, so the finishing thread cannot see zero while ranges
        // are still being launched.
        ++runningParts_;
        bool started = StartDetached(
            [](void* part) -> unsigned {
                auto* range = static_cast<DownloadPartNode*>(part);
                CMTCurlDownloader* owner = range->owner;
                try {
                    owner->downloadThreadFun(*range);
                } catch (...) {
                    // The finishing thread still hears that this range ended.
                    range->status = kStoppedByException;
                    // The range's own PartEnded was skipped by the throw; without this call the
                    // finishing thread would wait forever.
                    owner->PartEnded();
                }
                owner->Detach();
                return 0;
            },
            node.get());
        if (!started) {
            // A range without a thread is marked failed, which the finishing thread reports as a
            // failed run.
            node->status = kNoPartFile;
            --runningParts_;
        }
        platform::Sleep(kPartStartPauseMs);
    }
}

bool CMTCurlDownloader::getRealDownloadUrl(const std::string& url) {
    // Cleared first, so a failure leaves no URL and no length, and the next Start_Down resolves
    // again.
    realUrl_.clear();
    expectedDigest_.clear();
    fileLength_ = 0;
    if (!InstallerSettings::Instance().CurlReady) {
        return false;
    }
    CURL* handle = curl_easy_init();
    if (handle == nullptr) {
        return false;
    }
    curl_slist* headers = curl_slist_append(nullptr, "Connection: keep-alive");
    int options = 0;
    options |= curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    options |= curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    options |= curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    // A request without a body: only the headers are needed, for the final URL and the length.
    options |= curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    options |= curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &DiscardBody);
    options |= LimitTransfer(handle);
    RedirectGuard guard;
    options |= guard.Apply(handle);
    int result = options;
    // Any failing option makes the OR nonzero, and the request is then not sent.
    if (options == 0) {
        result = guard.Judge(curl_easy_perform(handle), L"CMTCurlDownloader::getRealDownloadUrl");
        failures_.Note(handle, result);
    }
    if (result != CURLE_OK) {
        curl_easy_cleanup(handle);
        curl_slist_free_all(headers);
        return false;
    }
    char* effective = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
        effective != nullptr && *effective != '\0') {
        realUrl_ = effective;
        QUIBEX_LOG(L"CMTCurlDownloader::getRealDownloadUrl", L"Download File real url %s\r\n",
                   Utils::MultiByteToWide(realUrl_, platform::kCodePageUtf8));
        // The expected digest comes from the URL after redirects, not from the one asked for.
        expectedDigest_ = Utils::UrlDigestSegment(realUrl_);
    }
    curl_off_t length = -1;
    long status = 0;
    // The length counts only from a 2xx or 3xx answer; libcurl gives -1 when it is unknown, which
    // fails the minimum check below.
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 200 &&
        status <= 399) {
        fileLength_ = static_cast<int64_t>(length);
        QUIBEX_LOG(L"CMTCurlDownloader::getRealDownloadUrl", L"Download File Length %lld\r\n",
                   fileLength_);
    }
    curl_easy_cleanup(handle);
    curl_slist_free_all(headers);
    return !realUrl_.empty() && fileLength_ >= kMinLength;
}

int CMTCurlDownloader::downloadExe(DownloadPartNode& node) {
    // Inclusive bounds: position 250 and end 499 give "250-499", 250 bytes.
    const std::string range = std::to_string(node.position) + "-" + std::to_string(node.end);
    CURL* handle = node.handle;
    RangeAnswer answer;
    RedirectGuard guard;
    // The answer lives on this stack frame, so the pointer is cleared on every way out before
    // WritePart could see it again.
    node.answer = &answer;
    node.answerChecked = false;
    node.rangeRefused = false;
    int options = 0;
    options |= guard.Apply(handle);
    options |= answer.Apply(handle);
    options |= curl_easy_setopt(handle, CURLOPT_URL, node.url.c_str());
    // 0 means no limit on the whole transfer; FAILONERROR makes a status of 400 or above fail the
    // request.
    options |= curl_easy_setopt(handle, CURLOPT_TIMEOUT, 0L);
    options |= curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    options |= curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WritePart);
    options |= curl_easy_setopt(handle, CURLOPT_WRITEDATA, &node);
    options |= curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    options |= curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &ProgressHook);
    options |= curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    options |= curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    options |= LimitTransfer(handle);
    options |= curl_easy_setopt(handle, CURLOPT_RANGE, range.c_str());
    options |= curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    if (options != 0) {
        node.answer = nullptr;
        curl_easy_reset(handle);
        return options;
    }
    int result = guard.Judge(curl_easy_perform(handle), L"CMTCurlDownloader::downloadExe");
    failures_.Note(handle, result);
    node.redirectRefused = guard.Refused();
    node.answer = nullptr;
    // WritePart refused the answer by returning 0; the range error replaces libcurl's own write
    // error.
    if (node.rangeRefused) {
        result = kRangeRefused;
    }
    if (result == CURLE_OK && node.position <= node.end) {
        // The server ended the range early but called it complete: fetch the rest.
        result = CURLE_PARTIAL_FILE;
    }
    if (result != CURLE_OK) {
        QUIBEX_LOG(L"CMTCurlDownloader::downloadExe", L"error:%d:%s\r\n", result, CurlText(result));
    } else {
        QUIBEX_LOG(L"CMTCurlDownloader::downloadExe", L"curl_easy_cleanup\r\n");
    }
    // Reset after each attempt, as every option is set anew on the next one.
    curl_easy_reset(handle);
    if (result == CURLE_OK && node.file != nullptr) {
        // An error on close means bytes may not be in the file, so the attempt is not counted
        // complete.
        if (std::fclose(node.file) != 0) {
            result = CURLE_WRITE_ERROR;
        }
        node.file = nullptr;
    }
    node.status = result;
    return result;
}

size_t CMTCurlDownloader::WritePart(char* data, size_t size, size_t count, void* part) {
    auto* node = static_cast<DownloadPartNode*>(part);
    CMTCurlDownloader* owner = node->owner;
    // The answer's headers are known by the first body byte, so it is checked once per attempt.
    if (!node->answerChecked) {
        // Only the range asked for may land at the range's place.
        node->answerChecked = true;
        node->rangeRefused =
            !node->answer->Holds(node->handle, node->position, node->end, owner->fileLength_);
    }
    if (node->rangeRefused || node->file == nullptr || node->position > node->end) {
        return 0;
    }
    // Writes no further than the range's end: with position 490, end 499 and a 64-byte chunk, only
    // 10 bytes are written.
    const size_t allowed =
        std::min(size * count, static_cast<size_t>(node->end - node->position + 1));
    const size_t written = std::fwrite(data, 1, allowed, node->file);
    // before is the package offset of this chunk's first byte; done counts the bytes now in the
    // part file.
    const int64_t before = node->position;
    node->position += static_cast<int64_t>(written);
    const int64_t done =
        node->done.fetch_add(static_cast<int64_t>(written)) + static_cast<int64_t>(written);
    // A package offset set for testing is claimed once by the exchange; position minus done is the
    // range's first byte, so with first 250 it lands at file offset spoil - 250.
    int64_t spoil = owner->corruptOffset_.load();
    if (spoil >= before && spoil < node->position &&
        owner->corruptOffset_.compare_exchange_strong(spoil, -1)) {
        // The part file starts at the range's first byte.
        SpoilByteOnDiskForTesting(node->partPath, spoil - (node->position - done));
    }
    // Publishes the part file's length after the write, which the digest thread reads behind it.
    owner->digest_->Written(node->index, done);
    return written;
}

void CMTCurlDownloader::downloadThreadFun(DownloadPartNode& node) {
    int budget = kAttemptBudget;
    int result = downloadExe(node);
    while (result != 0 && budget > 0) {
        // A refused redirect would meet the next attempt too.
        if (leaving_.load() || rangesRefused_.load() || node.redirectRefused ||
            (result == kRangeRefused && !RestartRange(node))) {
            break;  // the run goes on as one stream, or cannot go on
        }
        QUIBEX_LOG(L"CMTCurlDownloader::downloadThreadFun", L"CurlDownLoader Code=%d\r\n", result);
        platform::Sleep(kRetryPauseMs);
        budget -= result == kPartialTransfer ? 1 : 2;
        result = downloadExe(node);
    }
    // Failed attempts leave the file open; it is closed so the join and the next run can use it.
    if (node.file != nullptr) {
        std::fclose(node.file);
        node.file = nullptr;
    }
    // Only a complete range lets the digest move on; an incomplete one leaves it waiting until
    // Finish or Abandon.
    if (result == 0) {
        // The digest goes on to the next range while this one is joined.
        digest_->Ended(node.index, node.done.load());
    }
    PartEnded();
}

bool CMTCurlDownloader::RestartRange(DownloadPartNode& node) {
    // With several ranges the whole run switches to one stream: the flag stops the other ranges
    // through ProgressHook.
    if (parts_.size() > 1) {
        rangesRefused_ = true;
        return false;
    }
    QUIBEX_LOG(L"CMTCurlDownloader::downloadThreadFun",
               L"range refused: the part starts again from byte 0\r\n");
    if (node.file != nullptr) {
        std::fclose(node.file);
    }
    // A single range starts again from its first byte, so the file is truncated and identified
    // anew.
    node.file = OpenUnbuffered(node.partPath, "wb");
    if (node.file == nullptr) {
        node.status = kNoPartFile;
        return false;
    }
    node.identity = platform::IdentifyOpenFile(node.file);
    node.position = node.first;
    node.done = 0;
    // Publishing zero tells the digest the earlier bytes are gone.
    digest_->Written(node.index, 0);  // the digest of the old bytes is void
    return true;
}

bool CMTCurlDownloader::RunOneStream() {
    QUIBEX_LOG(L"CMTCurlDownloader::waitForFinishThreadFun",
               L"ranges refused: the package comes as one stream\r\n");
    // Runs on the finishing thread; the old parts and their digest are discarded before one node
    // covering the package is built.
    digest_->Abandon();
    ReleaseNodes();
    DeletePartFiles();
    oneStream_ = true;
    rangesRefused_ = false;
    PrepareParts(Utils::WideToMultiByte(path_));
    if (!RoomForParts()) {
        ReleaseNodes();
        DeletePartFiles();
        Send(DL_CODE_FAIL, static_cast<double>(kNoRoomForPackage), kMethod);
        return false;
    }
    FollowDigest();
    DownloadPartNode& node = *parts_.front();
    if (node.status == kToFetch) {
        // Counted as the launched ranges are, so PartEnded inside downloadThreadFun stays
        // balanced.
        ++runningParts_;
        downloadThreadFun(node);
    }
    return true;
}

void CMTCurlDownloader::PartEnded() {
    // fetch_sub returns the old value, so only the last range to end wakes the finishing thread;
    // notifying under the lock keeps the wake from falling between its check and its wait.
    if (runningParts_.fetch_sub(1) == 1) {
        std::lock_guard<std::mutex> lock(partsMutex_);
        partsEnded_.notify_all();
    }
}

void CMTCurlDownloader::FollowDigest() {
    if (expectedDigest_.size() != kDigestLength) {
        digest_->Abandon();  // nothing to check it against
        return;
    }
    std::vector<std::string> paths;
    for (const auto& node : parts_) {
        paths.push_back(node->partPath);
    }
    digest_->Begin(paths);
    for (const auto& node : parts_) {
        // A part that has no identity, or that the digest opened as another file, stops the
        // digest; the finish then reads the package back.
        if (!node->identity || !digest_->FollowsFile(node->index, *node->identity)) {
            digest_->Abandon();  // it would hash another file than the part's
            return;
        }
    }
    // Bytes kept from an earlier run are read from disk like new ones.
    for (const auto& node : parts_) {
        digest_->Written(node->index, node->done.load());
        if (node->status == 0) {
            // Complete parts are ended at once, so the digest reads through them without waiting.
            digest_->Ended(node->index, node->done.load());
        }
    }
}

std::optional<std::string> CMTCurlDownloader::PackageDigest(const platform::FileIdentity& joined) {
    const std::string packagePath = Utils::WideToMultiByte(path_);
    std::vector<int64_t> lengths;
    for (const auto& node : parts_) {
        lengths.push_back(node->done.load());
    }
    // The lengths are the bytes each part file holds; an empty answer means the followed digest is
    // not usable.
    std::string digest = digest_->Finish(lengths);
    if (digest.empty()) {
        std::optional<std::string> read = DigestOfWrittenFile(packagePath, joined);
        if (!read) {
            return std::nullopt;
        }
        digest = *read;
    }
    // The digest stands only while the package path still holds the joined file.
    if (!IsWrittenFile(packagePath, joined)) {
        return std::nullopt;
    }
    return digest;
}

int CMTCurlDownloader::ProgressHook(void* downloader, curl_off_t, curl_off_t, curl_off_t,
                                    curl_off_t) {
    auto* self = static_cast<CMTCurlDownloader*>(downloader);
    if (self->leaving_.load()) {
        // A nonzero return aborts the transfer in libcurl.
        return 1;  // the user left: every range stops
    }
    if (self->rangesRefused_.load()) {
        return 1;  // the other range stops too: the run goes on as one stream
    }
    const int64_t second = platform::UnixTimeMilliseconds() / 1000;
    int64_t last = self->lastProgressSecond_.load();
    // One of the part workers acts per second.
    if (second <= last || !self->lastProgressSecond_.compare_exchange_strong(last, second)) {
        return 0;
    }
    double percent = 0.0;
    // Percent sums every part's bytes over the length: 300 and 250 of 1000 give 55.
    if (self->fileLength_ >= kMinLength) {
        for (const auto& node : self->parts_) {
            const int64_t done = node->done.load(std::memory_order_relaxed);
            if (done > 0) {
                percent +=
                    static_cast<double>(done) * 100.0 / static_cast<double>(self->fileLength_);
            }
        }
        if (percent > 100.0) {
            return 0;
        }
    }
    // Progress is sent only after rising at least one point since the last report.
    if (percent - self->lastPercent_.load() < 1.0) {
        return 0;
    }
    self->lastPercent_ = percent;
    self->Send(DL_CODE_PROGRESS, percent / 100.0, L"");
    return 0;
}

// Every handle is cleaned and open file closed before the nodes are dropped.
void CMTCurlDownloader::ReleaseNodes() {
    for (auto& node : parts_) {
        if (node->handle != nullptr) {
            curl_easy_cleanup(node->handle);
        }
        if (node->file != nullptr) {
            std::fclose(node->file);
        }
    }
    parts_.clear();
}

void CMTCurlDownloader::ReportFailedRun(int status) {
    digest_->Abandon();
    ReleaseNodes();
    // The bytes received stay for the next run, which resumes them.
    DeleteUnresumablePartFiles();
    if (leaving_.load()) {
        return;  // the user left: no verdict
    }
    // The first failed run asks for a retry and the second gives up; the last error code travels
    // in the value.
    if (retried_) {
        lastPercent_ = 0.0;
        Send(DL_CODE_FAIL, static_cast<double>(status), kMethod);
    } else {
        retried_ = true;
        Send(DL_CODE_RETRY, static_cast<double>(status), kMethod);
    }
}

bool CMTCurlDownloader::JoinParts(std::optional<platform::FileIdentity>* joined) {
    std::vector<PartFile> parts;
    for (const auto& node : parts_) {
        if (!node->identity) {
            return false;
        }
        parts.push_back(PartFile{node->partPath, *node->identity});
    }
    // Read the joined span back only when a digest of the parts stands for it.
    bool copied = AppendPartFiles(parts, digest_->Following(), joined, [this](size_t i) {
        QUIBEX_LOG(L"CMTCurlDownloader::waitForFinishThreadFun", L"partPath::%s\r\n",
                   Utils::MultiByteToWide(parts_[i]->partPath));
    });
    const std::string packagePath = Utils::WideToMultiByte(path_);
    if (!copied || !*joined ||
        platform::RenameFileNarrow(PartPath(0).c_str(), packagePath.c_str()) != 0) {
        return false;
    }
    // Part 0 was already renamed; this removes the others.
    DeletePartFiles();
    // Checks that the package path holds the same file the join produced.
    if (!IsWrittenFile(packagePath, **joined)) {
        QUIBEX_LOG(L"CMTCurlDownloader::waitForFinishThreadFun",
                   L"the package at its path is not the joined file\r\n");
        return false;
    }
    return true;
}

void CMTCurlDownloader::waitForFinishThreadFun() {
    {
        std::unique_lock<std::mutex> lock(partsMutex_);
        // The predicate guards against wakes that come before every range has ended.
        partsEnded_.wait(lock, [this] { return runningParts_.load() <= 0; });
    }
    const bool allComplete = std::all_of(parts_.begin(), parts_.end(),
                                         [](const auto& node) { return node->status == 0; });
    // A leave after every range completed still joins and judges the package.
    if (leaving_.load() && !allComplete) {
        // The user left: no verdict; what the ranges received stays.
        digest_->Abandon();
        ReleaseNodes();
        return;
    }
    // The single stream runs here; its failure to find room was already reported.
    if (rangesRefused_.load() && !RunOneStream()) {
        return;
    }
    for (const auto& node : parts_) {
        if (node->status != 0) {
            ReportFailedRun(node->status);
            return;
        }
    }
    lastPercent_ = 0.0;
    std::optional<platform::FileIdentity> joined;
    if (!JoinParts(&joined)) {
        // The package could not be put together: a failed run, not a good package.
        ReportFailedRun(kNoPartFile);
        return;
    }
    // Without an expected digest the package is not checked and the run still succeeds below.
    if (expectedDigest_.size() != kDigestLength) {
        Send(DL_CODE_REASON, 0.0, L"mtcurl获取url-md5失败");
    } else {
        const std::string packagePath = Utils::WideToMultiByte(path_);
        const std::optional<std::string> actual = PackageDigest(*joined);
        if (!actual) {
            QUIBEX_LOG(L"CMTCurlDownloader::waitForFinishThreadFun",
                       L"the package at its path is not the joined file\r\n");
        }
        if (!actual || (actual->size() == kDigestLength && *actual != expectedDigest_)) {
            Send(DL_CODE_REASON, 0.0, L"mtcurl文件md5校验失败");
            // The part files were already removed by the join, so a retry fetches the package anew
            // with the URL and length kept.
            platform::RemoveFileNarrow(packagePath.c_str());
            ReleaseNodes();
            if (retried_) {
                QUIBEX_LOG(L"CMTCurlDownloader::waitForFinishThreadFun",
                           L"finish recv, md5 chaek failed and retry failed.\r\n");
                Send(DL_CODE_FAIL, 0.0, kMethod);
            } else {
                retried_ = true;
                QUIBEX_LOG(L"CMTCurlDownloader::waitForFinishThreadFun",
                           L"finish recv, md5 chaek failed retry once.\r\n");
                Send(DL_CODE_RETRY, 0.0, kMethod);
            }
            return;
        }
    }
    QUIBEX_LOG(L"CMTCurlDownloader::waitForFinishThreadFun", L"finish recv\r\n");
    ReleaseNodes();
    Send(DL_CODE_SUCCESS, 0.0, kMethod);
}
