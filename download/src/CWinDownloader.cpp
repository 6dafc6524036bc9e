/*
 * Downloads url_ to path_ on a worker thread through platform::DownloadUrlToFile and reports a
 * start, progress fractions and a success or failure to one event callback. The constructor builds
 * the first worker thread. Start resumes it and hands it to runs_, and a later Start asks runs_
 * for a new thread. Each run calls Download, which makes up to kAttempts tries in Attempt.
 * CBindCallback is the bind callback for each try: it turns progress into a 0..1 fraction,
 * remembers the last redirect text and returns kEAbort once abort_ is set.
 */
#include "download/CWinDownloader.h"

#include <exception>

#include "platform/Threads.h"
#include "utils/Log.h"
#include "utils/RunWorker.h"
#include "utils/Text.h"
#include "utils/Thread.h"

namespace {

// A failed try other than a refused redirect is followed by a kAttemptPauseMs pause, the third
// included, so three failures spend 3 s pausing.
constexpr int kAttempts = 3;
constexpr uint32_t kAttemptPauseMs = 1000;
// The text sent with every success and failure event.
constexpr wchar_t kMethod[] = L"URLDownloadToFile";
constexpr wchar_t kWorkerName[] = L"ABDEF";

}  // namespace

// Any OnProgress that still arrives after this returns kEAbort and reaches no callback.
CWinDownloader::CBindCallback::~CBindCallback() {
    abort_ = true;
    callback_ = nullptr;
}

platform::HResult CWinDownloader::CBindCallback::QueryInterface() {
    return platform::kENotImpl;
}
// No counting: the object is the member bindCallback_, so its lifetime follows the downloader, not
// reference counts.
uint32_t CWinDownloader::CBindCallback::AddRef() {
    return 0;
}
uint32_t CWinDownloader::CBindCallback::Release() {
    return 0;
}

platform::HResult CWinDownloader::CBindCallback::OnStartBinding(uint32_t, void* binding) {
    binding_ = binding;
    return platform::kENotImpl;
}

platform::HResult CWinDownloader::CBindCallback::GetPriority(int32_t*) {
    return platform::kENotImpl;
}

platform::HResult CWinDownloader::CBindCallback::OnLowResource(uint32_t) {
    return platform::kENotImpl;
}

// Example: progress 250 of progressMax 1000 is sent as DL_CODE_PROGRESS with 0.25.
platform::HResult CWinDownloader::CBindCallback::OnProgress(uint32_t progress, uint32_t progressMax,
                                                            uint32_t statusCode,
                                                            const wchar_t* statusText) {
    if (abort_) {
        return platform::kEAbort;
    }
    if (statusCode == platform::kBindStatusRedirecting && statusText != nullptr) {
        lastRedirect_ = statusText;
    }
    // A zero maximum means no total is known; returning here also avoids dividing by zero.
    if (progressMax == 0) {
        return platform::kSOk;
    }
    if (callback_) {
        callback_(DL_CODE_PROGRESS,
                  static_cast<double>(progress) / static_cast<double>(progressMax), L"");
    }
    return platform::kSOk;
}

platform::HResult CWinDownloader::CBindCallback::OnStopBinding(platform::HResult, const wchar_t*) {
    return platform::kENotImpl;
}

platform::HResult CWinDownloader::CBindCallback::GetBindInfo(uint32_t*, platform::BindInfo* info) {
    if (info != nullptr) {
        info->codePage = platform::kCodePageUtf8;
    }
    return platform::kENotImpl;
}

platform::HResult CWinDownloader::CBindCallback::OnDataAvailable(uint32_t, uint32_t) {
    return platform::kENotImpl;
}

platform::HResult CWinDownloader::CBindCallback::OnObjectAvailable(void*) {
    return platform::kENotImpl;
}

platform::HResult CWinDownloader::CBindCallback::GetBindInfoEx(uint32_t*, platform::BindInfo*) {
    return platform::kENotImpl;
}

// Thread entry: self is the CWinDownloader given to the thread, and Download holds the whole run.
uint32_t CWinDownloader::RunDownload(void* self) {
    static_cast<CWinDownloader*>(self)->Download();
    return 0;
}

CWinDownloader::CWinDownloader(DownloadEventCallback callback, std::wstring url, std::wstring path)
    : callback_(std::move(callback)),
      path_(std::move(path)),
      url_(std::move(url)),
      worker_(std::make_unique<Utils::Thread>(this, kWorkerName, &RunDownload)),
      runs_(std::make_unique<quibex::RunWorker>()) {}

// Start moves worker_ out, so a live handle here means the thread never ran; destroying_ makes its
// Download return at once.
CWinDownloader::~CWinDownloader() {
    if (worker_ && worker_->handle() != platform::kNoHandle) {
        // Never started: a suspended thread cannot be joined, so let it end
        // without a run.
        destroying_ = true;
        worker_->Resume();
    }
    worker_.reset();
    runs_.reset();
}

// The event callback is handed over before any thread runs, so progress from that run reaches it.
// A first worker with no handle is not replaced: the call ends with a failure event.
void CWinDownloader::Start() {
    bindCallback_.SetEventCallback(callback_);
    if (worker_) {
        std::unique_ptr<Utils::Thread> first = std::move(worker_);
        if (first->handle() != platform::kNoHandle) {
            first->Resume();
            runs_->Adopt(std::move(first));
            return;
        }
    } else if (runs_->StartNew(this, &RunDownload)) {
        return;
    }
    Send(DL_CODE_FAIL, 0.0, kMethod);
}

// leaving_ is set before the abort, so the try that returns aborted stops the retries and Download
// reports no verdict.
void CWinDownloader::Leave() {
    leaving_ = true;
    bindCallback_.Abort();
}

void CWinDownloader::Send(int code, double value, const wchar_t* text) {
    if (callback_) {
        callback_(code, value, text);
    }
}

void CWinDownloader::Download() {
    if (destroying_) {
        return;
    }
    Send(DL_CODE_START, 1.0, L"");
    platform::HResult result = platform::kEFail;
    try {
        result = Attempt();
    } catch (const std::exception&) {
        // Nothing thrown on this worker may end the process: the run fails.
        QUIBEX_LOG(L"CWinDownloader::Download", L"the download stopped on an exception\r\n");
        result = platform::kEFail;
    }
    // A run that still succeeded after Leave is reported as a success.
    if (leaving_ && result != platform::kSOk) {
        return;  // the user left: no verdict
    }
    if (result == platform::kSOk) {
        Send(DL_CODE_SUCCESS, 0.0, kMethod);
    } else {
        // The failure event carries the HResult as its value.
        Send(DL_CODE_FAIL, static_cast<double>(result), kMethod);
    }
}

platform::HResult CWinDownloader::Attempt() {
    std::wstring url = url_.rfind(L"file:///", 0) == 0 ? url_ : Utils::UrlEncodeWide(url_);
    platform::HResult result = platform::kEFail;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // Cleared before each try, so the log below shows the redirect from this try.
        bindCallback_.ForgetRedirects();
        result = platform::DownloadUrlToFile(url, path_, &bindCallback_);
        if (result == platform::kSOk || leaving_) {
            return result;
        }
        if (result == platform::kInetERedirectFailed) {
            QUIBEX_LOG(L"CWinDownloader::Download",
                       L"redirect refused: only http and https, never from https back to http "
                       L"(%s)\r\n",
                       bindCallback_.LastRedirect());
            break;  // the server would point there again
        }
        platform::Sleep(kAttemptPauseMs);
    }
    return result;
}
