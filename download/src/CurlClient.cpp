/*
 * Downloads a URL with libcurl into path_ plus ".part", then renames that file to path_. Start
 * first learns the effective URL and announced length, through Head or, when that gives too
 * little, GetRealUrl_Str and GetDownloadFileLength_Str. It then opens or resumes the part file and
 * runs one transfer in which AppendToPartFile stores the body through a PartWriter and
 * ProgressCallback reports percent to progressHook_. PutInPlace then checks that the file at path_
 * is the one written. realUrl_ and fileLength_ survive between Start calls, so a retry skips the
 * probes. resumeOffset_ is the part file's size.
 */
#include "download/CurlClient.h"

#include <cstdio>
#include <map>

#include "DiskFaults.h"
#include "DriveRoom.h"
#include "RangeAnswer.h"
#include "RedirectGuard.h"
#include "TransferLimits.h"
#include "TransferUrl.h"
#include "WrittenFile.h"
#include "download/TransferReports.h"
#include "platform/Files.h"
#include "platform/Time.h"
#include "platform/Url.h"
#include "utils/Log.h"
#include "utils/Text.h"

namespace {

// Used both as the idle time before the first keepalive probe and as the interval between probes.
constexpr long kKeepAliveSeconds = 10;
constexpr double kBytesPerMiB = 1048576.0;
// A reason is cut to one less than this many characters before it is reported.
constexpr size_t kReasonBufferChars = 200;
// Large receive chunks: fewer callbacks and writes per byte on a fast link.
constexpr long kReceiveBufferBytes = 512 * 1024;

// Claims every byte, so a probe that gets a body does not fail on it.
size_t DiscardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

std::wstring CurlText(int code) {
    return Utils::MultiByteToWide(curl_easy_strerror(static_cast<CURLcode>(code)),
                                  platform::kCodePageUtf8);
}

}  // namespace

CurlClient::CurlClient(std::wstring url, std::wstring path, void* owner, ProgressHook hook)
    : url_(std::move(url)), path_(std::move(path)), owner_(owner), progressHook_(hook) {}

// abort_ makes ProgressCallback return 1, which stops any transfer still running on handle_. The
// part file is deleted unless keepPartFile_ asks to keep it for a later resume.
CurlClient::~CurlClient() {
    abort_ = true;
    if (!keepPartFile_) {
        platform::RemoveFileNarrow(Utils::WideToMultiByte(GetFilePath(true)).c_str());
    }
}

// Example: "pkg.zip" gives "pkg.zip.part" when part is true.
std::wstring CurlClient::GetFilePath(bool part) const {
    return part ? path_ + L".part" : path_;
}

int CurlClient::Start() {
    QUIBEX_LOG(L"CurlClient::Start", L"start download\r\n");
    const std::string partPath = Utils::WideToMultiByte(GetFilePath(true));
    const std::string finalPath = Utils::WideToMultiByte(GetFilePath(false));
    // File URLs are narrowed in the default code page and others as UTF-8 before TransferUrl
    // shapes them.
    const std::string narrowUrl = TransferUrl(
        platform::IsFileUrl(url_) ? Utils::WideToMultiByte(url_)
                                  : Utils::WideToMultiByte(url_, platform::kCodePageUtf8));
    int result = 0;
    FILE* partFile = nullptr;
    curl_slist* headers = nullptr;
    // Per-call state is reset, so no refusal, written identity or failure note from an earlier
    // call leaks into this one.
    redirectRefused_ = false;
    written_.reset();
    failures_.Clear();

    // The probes run only when an earlier call left no URL or too short a length; a retry reuses
    // what was learned.
    if (realUrl_.empty() || fileLength_ < kMinPackageBytes) {
        if (CURL* head = Head(narrowUrl)) {
            realUrl_ = GetRealUrl(head);
            fileLength_ = GetDownloadFileLength(head);
            curl_easy_cleanup(head);
        }
    }
    // GetRealUrl_Str returns narrowUrl itself when it learns nothing. Any length below
    // kMinPackageBytes is refused, an unknown length (-1) included.
    if (realUrl_.empty() || fileLength_ < kMinPackageBytes) {
        realUrl_ = GetRealUrl_Str(narrowUrl);
        if (!realUrl_.empty()) {
            fileLength_ = GetDownloadFileLength_Str(realUrl_);
        }
        if (fileLength_ < kMinPackageBytes) {
            result = kLengthRefused;
        }
    }
    // A refusal in any probe wins over a length that was learned. Clearing both values makes the
    // next call probe again.
    if (redirectRefused_) {
        // Nothing learned on a road that was refused is kept.
        realUrl_.clear();
        fileLength_ = -1.0;
        result = CURLE_UNSUPPORTED_PROTOCOL;
    }
    if (result == 0) {
        handle_ = curl_easy_init();
        // OpenPartFile also sets resumeOffset_ from the size of the part file it opened.
        result = handle_ == nullptr ? kNoHandle : OpenPartFile(partPath, &partFile);
    }
    // answer, guard and writer live on this stack until after the transfer, because libcurl
    // reaches writer through CURLOPT_WRITEDATA.
    RangeAnswer answer;
    RedirectGuard guard;
    PartWriter writer{this, partFile, &partPath, 0, &answer};
    if (result == 0) {
        headers = curl_slist_append(headers, "Connection: keep-alive");
        headers = curl_slist_append(headers, "Accept-Encoding: gzip, deflate");
        curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(handle_, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(handle_, CURLOPT_TCP_KEEPIDLE, kKeepAliveSeconds);
        curl_easy_setopt(handle_, CURLOPT_TCP_KEEPINTVL, kKeepAliveSeconds);
        // No cap on the total time, so a large package on a slow link is never cut off at a fixed
        // time.
        curl_easy_setopt(handle_, CURLOPT_TIMEOUT, 0L);

        // The option results are ORed, so a nonzero value only says that some option failed; it is
        // then returned as it stands.
        int options = 0;
        // A stalled body becomes a failed attempt that resumes, not a hang.
        options |= LimitTransfer(handle_);
        options |= guard.Apply(handle_);
        options |= answer.Apply(handle_);
        options |= curl_easy_setopt(handle_, CURLOPT_URL, realUrl_.c_str());
        options |= curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
        options |= curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &AppendToPartFile);
        options |= curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &writer);
        options |= curl_easy_setopt(handle_, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
        options |= curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
        options |= curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
        options |= curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
        // An HTTP error status ends the transfer with an error instead of writing the error page
        // into the part file.
        options |= curl_easy_setopt(handle_, CURLOPT_FAILONERROR, 1L);

        if (resumeOffset_ > 0) {
            options |= curl_easy_setopt(handle_, CURLOPT_RESUME_FROM_LARGE,
                                        static_cast<curl_off_t>(resumeOffset_));
        }
        // Counting starts at the bytes already held, so the room and range checks measure from the
        // file's first byte.
        writer.size = resumeOffset_ > 0 ? resumeOffset_ : 0;
        if (observer_ != nullptr && options == 0) {
            observer_->PartFileOpened(partPath, writer.size, realUrl_);
        }
        if (options != 0) {
            // Example: with 5,000,000 bytes held and 5,000,000 announced, no request is made,
            // result stays 0 and the file is put in place.
            result = options;
        } else if (resumeOffset_ >= AnnouncedBytes()) {
            // The part file already holds the announced length: nothing is
            // left to fetch, and the digest judges what it holds.
            QUIBEX_LOG(L"CurlClient::Start", L"the part file holds the announced length\r\n");
        } else {
            result = guard.Judge(curl_easy_perform(handle_), L"CurlClient::Start");
            redirectRefused_ = guard.Refused();
            failures_.Note(handle_, result);
        }
    }
    // A range refusal wins over tooLong: result becomes CURLE_RANGE_ERROR and the part file is
    // emptied below.
    const bool restartPart = writer.rangeRefused || result == CURLE_RANGE_ERROR;
    if (restartPart) {
        result = CURLE_RANGE_ERROR;
    } else if (writer.tooLong) {
        QUIBEX_LOG(L"CurlClient::Start", L"the body is longer than the announced %lld bytes\r\n",
                   AnnouncedBytes());
        result = CURLE_WRITE_ERROR;
    }
    QUIBEX_LOG(L"CurlClient::Start", L"error:%d:%s\r\n", result, CurlText(result));
    if (handle_ != nullptr) {
        curl_easy_cleanup(handle_);
        handle_ = nullptr;
    }
    curl_slist_free_all(headers);
    // The identity is taken from the still-open file and only on success; PutInPlace compares it
    // with the renamed file.
    std::optional<platform::FileIdentity> written;
    if (partFile != nullptr) {
        if (result == 0) {
            written = platform::IdentifyOpenFile(partFile);
        }
        if (std::fclose(partFile) != 0 && result == 0) {
            result = CURLE_WRITE_ERROR;  // the last bytes never reached the disk
        }
    }
    if (restartPart) {
        // The server does not give the rest: the next attempt asks for it all.
        QUIBEX_LOG(L"CurlClient::Start", L"range refused: the part file starts again\r\n");
        // Opening with "wb" empties the part file; the handle lives only to the end of this block.
        platform::OwnedFile emptied(platform::OpenFile(partPath.c_str(), "wb"));
    }
    if (result == 0) {
        result = PutInPlace(partPath, finalPath, written);
    }
    QUIBEX_LOG(L"CurlClient::Start", L"end download\r\n");
    return result;
}

// An unknown length (-1.0) gives -1. Lengths near or above 2^63 are clamped to INT64_MAX.
int64_t CurlClient::AnnouncedBytes() const {
    constexpr double kLargest = 9.2e18;  // below 2^63: converts without overflow
    return fileLength_ >= kLargest ? INT64_MAX : static_cast<int64_t>(fileLength_);
}

// Start reaches this only after a length of at least kMinPackageBytes was learned. The room check
// asks only for what is still missing: for 100 MB announced with 40 MB held, it asks for 60 MB.
int CurlClient::OpenPartFile(const std::string& partPath, FILE** partFile) {
    std::optional<platform::FileIdentity> held = platform::IdentifyFileNarrow(partPath.c_str());
    if (held && static_cast<double>(held->size) > fileLength_) {
        // Longer than the package: not its beginning.
        platform::RemoveFileNarrow(partPath.c_str());
        held.reset();
    }
    const int64_t heldBytes = held ? static_cast<int64_t>(held->size) : 0;
    if (!DriveHasRoom(path_, AnnouncedBytes() - heldBytes, L"CurlClient::Start")) {
        return kNoRoom;
    }
    // A part file is resumed only when it is one; a new one is created, and
    // nothing planted under its name (a link included) is written through.
    *partFile = platform::OpenFile(partPath.c_str(), held ? "ab+" : "ab+x");
    if (*partFile == nullptr) {
        return kPartFileUnavailable;
    }
    // Every write reaches the file at once, where the digest reads it.
    std::setvbuf(*partFile, nullptr, _IONBF, 0);
    std::optional<platform::FileIdentity> opened = platform::IdentifyOpenFile(*partFile);
    // -1 when the size cannot be read, in which case no resume offset is set in Start.
    resumeOffset_ = opened ? static_cast<int64_t>(opened->size) : -1;
    return 0;
}

// Any file already at finalPath is removed first so the rename can take its place. written_ is set
// only when the renamed file matches the identity taken before closing.
int CurlClient::PutInPlace(const std::string& partPath, const std::string& finalPath,
                           const std::optional<platform::FileIdentity>& written) {
    platform::RemoveFileNarrow(finalPath.c_str());
    if (platform::RenameFileNarrow(partPath.c_str(), finalPath.c_str()) != 0) {
        return CURLE_WRITE_ERROR;  // the package is not at its path
    }
    if (!written || !IsWrittenFile(finalPath, *written)) {
        QUIBEX_LOG(L"CurlClient::Start", L"the package at its path is not the file written\r\n");
        return CURLE_WRITE_ERROR;
    }
    written_ = written;
    return 0;
}

// When the request asked for a resume, the answer must cover bytes writer.size to total-1 of
// total. Example: 40 held of 100 announced asks for bytes 40 to 99 of 100.
bool CurlClient::AnswerFits(PartWriter& writer) const {
    if (writer.size == 0) {
        return true;  // asked from byte 0: whatever comes is the file's beginning
    }
    const int64_t total = AnnouncedBytes();
    return writer.answer->Holds(handle_, writer.size, total - 1, total);
}

// The range answer is checked once, on the first chunk. Returning less than size*count makes
// libcurl end the transfer with a write error. Example: with 10 bytes of room and a 16-byte chunk,
// 10 bytes are stored, tooLong is set and 0 is returned, so the file ends at exactly the announced
// length.
size_t CurlClient::AppendToPartFile(char* data, size_t size, size_t count, void* target) {
    auto* writer = static_cast<PartWriter*>(target);
    if (!writer->answerChecked) {
        writer->answerChecked = true;
        writer->rangeRefused = !writer->client->AnswerFits(*writer);
    }
    if (writer->rangeRefused) {
        return 0;
    }
    size_t wanted = size * count;
    const int64_t room = writer->client->AnnouncedBytes() - writer->size;
    if (static_cast<int64_t>(wanted) > room) {
        writer->tooLong = true;
        wanted = room > 0 ? static_cast<size_t>(room) : 0;
    }
    const size_t written = std::fwrite(data, 1, wanted, writer->file);
    const int64_t before = writer->size;
    writer->size += static_cast<int64_t>(written);
    CurlClient* client = writer->client;
    // The test offset spoils one byte on disk when a write crosses it, then is reset to -1 so it
    // happens once.
    if (client->corruptOffset_ >= before && client->corruptOffset_ < writer->size) {
        SpoilByteOnDiskForTesting(*writer->path, client->corruptOffset_);
        client->corruptOffset_ = -1;
    }
    if (client->observer_ != nullptr) {
        client->observer_->PartFileWritten(writer->size);
    }
    return writer->tooLong ? 0 : written;
}

// The handle is returned even when the request failed, and the caller must clean it up.
// redirectRefused_ only grows here, so a refusal in any probe is kept.
CURL* CurlClient::Head(const std::string& url) {
    CURL* handle = curl_easy_init();
    if (handle == nullptr) {
        return nullptr;
    }
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &DiscardBody);
    LimitTransfer(handle);
    RedirectGuard guard;
    guard.Apply(handle);
    int code = guard.Judge(curl_easy_perform(handle), L"CurlClient::Head");
    redirectRefused_ = redirectRefused_ || guard.Refused();
    failures_.Note(handle, code);
    if (code != CURLE_OK) {
        QUIBEX_LOG(L"CurlClient::Head", L"error:%d:%s", code, CurlText(code));
    }
    QUIBEX_LOG(L"CurlClient::Head", L"error:%d:%s", code, CurlText(code));
    return handle;
}

std::string CurlClient::GetRealUrl(CURL* handle) {
    char* effective = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective) != CURLE_OK ||
        effective == nullptr) {
        return "";
    }
    return effective;
}

// A length is trusted only with a status from 200 to 399; any other status, or 0 when the status
// cannot be read, is reported and -1 returned.
double CurlClient::GetDownloadFileLength(CURL* handle) {
    curl_off_t length = -1;
    int code = curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    double fileLength = code == CURLE_OK && length >= 0 ? static_cast<double>(length) : -1.0;
    QUIBEX_LOG(L"CurlClient::GetDownloadFileLength", L"error:%d:%s\r\n", code, CurlText(code));
    long status = 0;
    int statusCode = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (statusCode == CURLE_OK && status >= 200 && status <= 399) {
        return fileLength;
    }
    ReportLengthStatus(statusCode == CURLE_OK ? status : 0);
    return -1.0;
}

// Falls back to the given URL when the request fails or no effective URL is known.
std::string CurlClient::GetRealUrl_Str(const std::string& url) {
    std::string realUrl;
    if (CURL* handle = curl_easy_init()) {
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &DiscardBody);
        LimitTransfer(handle);
        RedirectGuard guard;
        guard.Apply(handle);
        int code = guard.Judge(curl_easy_perform(handle), L"CurlClient::GetRealUrl_Str");
        redirectRefused_ = redirectRefused_ || guard.Refused();
        failures_.Note(handle, code);
        if (code != CURLE_OK) {
            QUIBEX_LOG(L"CurlClient::GetRealUrl_Str", L"error:%d:%s", code, CurlText(code));
        } else {
            realUrl = GetRealUrl(handle);
        }
        curl_easy_cleanup(handle);
    }
    return realUrl.empty() ? url : realUrl;
}

// Asks the given URL without following redirects and without a RedirectGuard. The length is
// returned whatever the status; a status outside 200 to 399 is only reported.
double CurlClient::GetDownloadFileLength_Str(const std::string& url) {
    CURL* handle = curl_easy_init();
    if (handle == nullptr) {
        return -1.0;
    }
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HEADER, 1L);
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &DiscardBody);
    LimitTransfer(handle);
    failures_.Note(handle, curl_easy_perform(handle));
    curl_off_t length = -1;
    double fileLength = -1.0;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
        length >= 0) {
        fileLength = static_cast<double>(length);
    }
    long status = 0;
    int statusCode = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (statusCode != CURLE_OK || status < 200 || status > 399) {
        ReportLengthStatus(statusCode == CURLE_OK ? status : 0);
    }
    QUIBEX_LOG(L"CurlClient::GetDownloadFileLength_Str", L"error:%d:%s\r\n", statusCode,
               CurlText(statusCode));
    curl_easy_cleanup(handle);
    return fileLength;
}

// Does nothing when no report function is set.
void CurlClient::ReportLengthStatus(long status) {
    TaskReportFunction report = GetTaskReportFunction();
    if (report == nullptr) {
        return;
    }
    std::wstring reason =
        Utils::FormatWide(L"1.获取文件大小的状态码为=%ld；", {status}).value_or(L"");
    if (reason.size() >= kReasonBufferChars) {
        reason.resize(kReasonBufferChars - 1);
    }
    report(L"下载失败原因", reason, 0.0f, {{L"AB", L"IN"}});
}

// A nonzero return ends the transfer, which abort_ uses. Reports are limited to one per whole
// second. With a known length, resumed bytes count: 40 MB resumed plus 10 MB fetched of 100 MB is
// 50%. Otherwise libcurl's own totals are used, and nothing is reported until both are positive.
int CurlClient::ProgressCallback(void* client, curl_off_t dltotal, curl_off_t dlnow, curl_off_t,
                                 curl_off_t) {
    auto* self = static_cast<CurlClient*>(client);
    if (self->abort_) {
        return 1;
    }
    int64_t second = platform::UnixTimeMilliseconds() / 1000;
    if (second < self->lastProgressSecond_ + 1) {
        return 0;
    }
    self->lastProgressSecond_ = second;
    curl_off_t speedValue = 0;
    double speed = 0.0;
    if (curl_easy_getinfo(self->handle_, CURLINFO_SPEED_DOWNLOAD_T, &speedValue) == CURLE_OK) {
        speed = static_cast<double>(speedValue);
    }
    double percent = 0.0;
    if (self->fileLength_ > kMinPackageBytes) {
        int64_t resumed = self->resumeOffset_ > 0 ? self->resumeOffset_ : 0;
        percent = static_cast<double>(dlnow + resumed) / self->fileLength_ * 100.0;
    } else {
        if (dlnow <= 0 || dltotal <= 0) {
            return 0;
        }
        percent = static_cast<double>(dlnow) * 100.0 / static_cast<double>(dltotal);
    }
    if (percent == 0.0) {
        return 0;
    }
    if (self->progressHook_ != nullptr) {
        self->progressHook_(self->owner_, speed, 0.0, percent);
    }
    // Logged in whole MiB, with the speed in KiB per second.
    if (dltotal != 0) {
        QUIBEX_LOG(L"CurlClient::ProgressCallback", L" %dM %dM   progress:%f%%  speed:%f \n",
                   static_cast<int>(static_cast<double>(dlnow) / kBytesPerMiB),
                   static_cast<int>(static_cast<double>(dltotal) / kBytesPerMiB),
                   static_cast<float>(percent), static_cast<float>(speed / 1024.0));
    }
    return 0;
}
