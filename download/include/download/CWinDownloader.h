#pragma once
// The system fallback downloader: the platform's URL download service with a
// bind-status callback that turns its progress notifications into download
// events. Three attempts one second apart, except after a redirect that the
// service refuses (another scheme than http and https, or from https back to
// http), which a new attempt would only meet again; no resume, no digest
// check. Owned by the orchestrator; Start is called from one thread at a time.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "download/CDownloader.h"
#include "platform/UrlDownload.h"

namespace Utils {
class Thread;
}
namespace quibex {
class RunWorker;
}

class CWinDownloader : public CDownloader {
public:
    // The bind-status callback: owned by its downloader, not reference counted.
    class CBindCallback : public platform::BindStatusCallback {
    public:
        CBindCallback() = default;
        virtual ~CBindCallback();
        CBindCallback(const CBindCallback&) = delete;
        CBindCallback& operator=(const CBindCallback&) = delete;

        void SetEventCallback(DownloadEventCallback callback) { callback_ = std::move(callback); }
        // The address the last redirect of the current download pointed to.
        const std::wstring& LastRedirect() const { return lastRedirect_; }
        void ForgetRedirects() { lastRedirect_.clear(); }
        // The download in flight stops at its next notification. Any thread.
        void Abort() { abort_ = true; }

        platform::HResult QueryInterface() override;
        uint32_t AddRef() override;
        uint32_t Release() override;
        platform::HResult OnStartBinding(uint32_t reserved, void* binding) override;
        platform::HResult GetPriority(int32_t* priority) override;
        platform::HResult OnLowResource(uint32_t reserved) override;
        platform::HResult OnProgress(uint32_t progress, uint32_t progressMax, uint32_t statusCode,
                                     const wchar_t* statusText) override;
        platform::HResult OnStopBinding(platform::HResult result, const wchar_t* error) override;
        platform::HResult GetBindInfo(uint32_t* flags, platform::BindInfo* info) override;
        platform::HResult OnDataAvailable(uint32_t flags, uint32_t size) override;
        platform::HResult OnObjectAvailable(void* object) override;
        platform::HResult GetBindInfoEx(uint32_t* flags, platform::BindInfo* info) override;

    private:
        DownloadEventCallback callback_;
        std::atomic<bool> abort_{false};
        void* binding_ = nullptr;
        std::wstring lastRedirect_;
    };

    // Creates the worker, suspended; Start lets it run.
    CWinDownloader(DownloadEventCallback callback, std::wstring url, std::wstring path);
    ~CWinDownloader() override;
    CWinDownloader(const CWinDownloader&) = delete;
    CWinDownloader& operator=(const CWinDownloader&) = delete;

    // The first Start runs the worker made by the constructor; a Start after
    // that run has ended begins a new run on a new worker.
    void Start() override;
    // Nothing to keep: this downloader does not resume.
    void Leave() override;

private:
    static uint32_t RunDownload(void* self);
    void Download();
    // The attempts of one run; the HRESULT of the last one.
    platform::HResult Attempt();
    void Send(int code, double value, const wchar_t* text);

    CBindCallback bindCallback_;
    DownloadEventCallback callback_;
    std::wstring path_;
    std::wstring url_;
    // Made suspended by the constructor; handed to runs_ by the first Start.
    std::unique_ptr<Utils::Thread> worker_;
    std::unique_ptr<quibex::RunWorker> runs_;
    bool destroying_ = false;  // a worker that never ran ends at once
    std::atomic<bool> leaving_{false};
};
