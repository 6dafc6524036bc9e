#pragma once
// A downloader fetches the product package into one local file on a worker
// thread of its own and reports through a DownloadEventCallback. Every run
// ends with exactly one of DL_CODE_SUCCESS, DL_CODE_FAIL or DL_CODE_RETRY.
// The orchestrator owns its downloader and calls Start from one thread at a
// time (also from inside the retry event of the ending run), except Leave,
// which any thread may call at any time.

#include "download/DownloadEvent.h"
#include "download/TransferFailure.h"

class CDownloader {
public:
    virtual ~CDownloader() = default;
    // Begins one download run on the downloader's worker and returns at once.
    virtual void Start() = 0;
    // The user leaves the installer while the package downloads: the run in
    // flight stops within a second or two and ends without a verdict (no
    // DL_CODE_SUCCESS, DL_CODE_FAIL or DL_CODE_RETRY once it has stopped).
    // The bytes received stay on disk, also when the downloader is destroyed,
    // so that the next installer resumes them. Any thread; final.
    virtual void Leave() = 0;
    // What the failing requests of the last run met; read after DL_CODE_FAIL.
    // Nothing for a downloader that cannot tell.
    [[nodiscard]] virtual TransferFailure LastFailure() const { return {}; }
};
