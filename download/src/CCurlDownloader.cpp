#include "download/CCurlDownloader.h"

#include "WrittenFile.h"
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
}

// The worker is joined before the client and the digest it uses go away.
CCurlDownloader::~CCurlDownloader() {
    worker_.reset();
    digest_.reset();
}

void CCurlDownloader::Start() {
    bool started = worker_->StartNew(this, [](void* self) -> uint32_t {
        auto* downloader = static_cast<CCurlDownloader*>(self);
        try {
            downloader->dlThreadFun();
        } catch (...) {
            downloader->FailOnException();
        }
        return 0;
    });
    if (!started) {
        // Without a worker no run can begin; say so rather than stay silent.
        Send(DL_CODE_FAIL, 0.0, kMethod);
    }
}

void CCurlDownloader::Leave() {
    leaving_ = true;
    client_.StopAndKeepPartFile();
}

void CCurlDownloader::FailOnException() {
    QUIBEX_LOG(L"CCurlDownloader::dlThreadFun", L"the run stopped on an exception\r\n");
    try {
        digest_->Abandon();
        Send(DL_CODE_FAIL, 0.0, kMethod);
    } catch (...) {
        // Nothing may leave the worker; the receiver's failure is its own.
    }
}

void CCurlDownloader::Send(int code, double value, const wchar_t* text) {
    if (callback_) {
        callback_(code, value, text);
    }
}

void CCurlDownloader::ForwardProgress(void* owner, double speed, double, double percent) {
    auto* self = static_cast<CCurlDownloader*>(owner);
    // A part file that starts again from byte 0 does not move the bar back.
    if (speed > 0.0 && percent <= 100.0 && percent >= self->highestPercent_) {
        self->highestPercent_ = percent;
        self->Send(DL_CODE_PROGRESS, percent / 100.0, L"");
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

std::optional<std::string> CCurlDownloader::PackageDigest() {
    const std::string path = Utils::WideToMultiByte(path_);
    const std::optional<platform::FileIdentity>& written = client_.WrittenFile();
    if (!written) {
        digest_->Abandon();
        return std::nullopt;
    }
    std::string digest;
    if (digest_->FollowsFile(0, *written)) {
        digest = digest_->Finish({static_cast<int64_t>(written->size)});
    } else {
        digest_->Abandon();
    }
    if (digest.empty()) {
        std::optional<std::string> read = DigestOfWrittenFile(path, *written);
        if (!read) {
            return std::nullopt;
        }
        digest = *read;
    }
    if (!IsWrittenFile(path, *written)) {
        return std::nullopt;
    }
    return digest;
}

void CCurlDownloader::dlThreadFun() {
    digest_->Abandon();  // each run writes a new part file
    highestPercent_ = 0.0;
    Send(DL_CODE_START, 1.0, L"");
    int budget = kAttemptBudget;
    int result = client_.Start();
    while (result != 0) {
        if (leaving_) {
            digest_->Abandon();
            return;  // the user left: no verdict, the part file stays for the next installer
        }
        budget -= result == kPartialTransfer ? 1 : 2;
        // A refused redirect or a full drive would meet the next attempt too.
        if (budget <= 0 || client_.RedirectRefused() || result == CurlClient::kNoRoom) {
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
    std::optional<std::string> actual = PackageDigest();
    if (!actual) {
        QUIBEX_LOG(L"CCurlDownloader::dlThreadFun",
                   L"the package at its path is not the file written\r\n");
    } else if (actual->size() != kDigestLength || *actual == expected) {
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
