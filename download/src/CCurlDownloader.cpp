#include "download/CCurlDownloader.h"

#include "download/DigestFollower.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "utils/Folders.h"
#include "utils/Log.h"
#include "utils/RunWorker.h"
#include "utils/Text.h"

namespace {

constexpr int kAttemptBudget = 12;
constexpr int kPartialTransfer = 18;  // the connection ended before the announced length
constexpr uint32_t kRetryPauseMs = 500;
constexpr size_t kDigestLength = 32;
constexpr wchar_t kMethod[] = L"LibCurl";

}  // namespace

CCurlDownloader::CCurlDownloader(DownloadEventCallback callback, std::wstring url,
                                 std::wstring path)
    : callback_(std::move(callback)),
      path_(std::move(path)),
      url_(std::move(url)),
      client_(url_, path_, this, &CCurlDownloader::ForwardProgress),
      digest_(std::make_unique<DigestFollower>()),
      worker_(std::make_unique<quibex::RunWorker>()) {
    client_.SetPartFileObserver(this);
    platform::RemoveFileNarrow(Utils::WideToMultiByte(client_.GetFilePath(true)).c_str());
}

// The worker is joined before the client and the digest it uses go away.
CCurlDownloader::~CCurlDownloader() {
    worker_.reset();
    digest_.reset();
}

void CCurlDownloader::Start() {
    bool started = worker_->StartNew(this, [](void* self) -> uint32_t {
        static_cast<CCurlDownloader*>(self)->dlThreadFun();
        return 0;
    });
    if (!started) {
        // Without a worker no run can begin; say so rather than stay silent.
        Send(DL_CODE_FAIL, 0.0, kMethod);
    }
}

void CCurlDownloader::Send(int code, double value, const wchar_t* text) {
    if (callback_) {
        callback_(code, value, text);
    }
}

void CCurlDownloader::ForwardProgress(void* owner, double speed, double, double percent) {
    if (speed > 0.0 && percent <= 100.0) {
        static_cast<CCurlDownloader*>(owner)->Send(DL_CODE_PROGRESS, percent / 100.0, L"");
    }
}

void CCurlDownloader::PartFileOpened(const std::string& ansiPath, int64_t size,
                                     const std::string& realUrl) {
    if (Utils::UrlDigestSegment(realUrl).size() != kDigestLength) {
        digest_->Abandon();  // nothing to check it against
        return;
    }
    // A resumed attempt appends to the file being followed; its first bytes
    // came from earlier attempts or runs and are hashed from disk.
    if (!digest_->Following()) {
        digest_->Begin({ansiPath});
    }
    digest_->Written(0, size);
}

void CCurlDownloader::PartFileWritten(int64_t size) {
    digest_->Written(0, size);
}

std::string CCurlDownloader::PackageDigest() {
    const std::string path = Utils::WideToMultiByte(path_);
    platform::FileStatus status;
    const int64_t length =
        platform::StatFile(path.c_str(), &status) == 0 ? static_cast<int64_t>(status.size) : -1;
    std::string digest = digest_->Finish({length});
    return digest.empty() ? Utils::FileMd5(path) : digest;
}

void CCurlDownloader::dlThreadFun() {
    digest_->Abandon();  // each run writes a new part file
    Send(DL_CODE_START, 1.0, L"");
    int budget = kAttemptBudget;
    int result = client_.Start();
    while (result != 0) {
        budget -= result == kPartialTransfer ? 1 : 2;
        if (budget <= 0) {
            digest_->Abandon();
            Send(DL_CODE_FAIL, static_cast<double>(result), kMethod);
            return;
        }
        QUIBEX_LOG(L"CCurlDownloader::dlThreadFun", L"CurlDownLoader Code=%d\r\n", result);
        platform::Sleep(kRetryPauseMs);
        result = client_.Start();
    }
    std::string expected = Utils::UrlDigestSegment(client_.RealUrl());
    if (expected.size() != kDigestLength) {
        digest_->Abandon();
        Send(DL_CODE_REASON, 0.0, L"curl获取url-md5失败");
        Send(DL_CODE_SUCCESS, 0.0, kMethod);
        return;
    }
    std::string actual = PackageDigest();
    if (actual.size() != kDigestLength || actual == expected) {
        Send(DL_CODE_SUCCESS, 0.0, kMethod);
        return;
    }
    Send(DL_CODE_REASON, 0.0, L"curl文件md5校验失败");
    if (!digestRetried_) {
        digestRetried_ = true;
        Send(DL_CODE_RETRY, 0.0, kMethod);
    } else {
        Send(DL_CODE_FAIL, 0.0, kMethod);
    }
}
