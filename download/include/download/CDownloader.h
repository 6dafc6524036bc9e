#pragma once
// A downloader fetches the product package into one local file on a worker
// thread of its own and reports through a DownloadEventCallback. Every run
// ends with exactly one of DL_CODE_SUCCESS, DL_CODE_FAIL or DL_CODE_RETRY.
// The orchestrator owns its downloader and calls Start from one thread at a
// time (also from inside the retry event of the ending run).

#include "download/DownloadEvent.h"
#include "download/TransferFailure.h"

class CDownloader {
public:
    virtual ~CDownloader() = default;
    // Begins one download run on the downloader's worker and returns at once.
    virtual void Start() = 0;
    // What the failing requests of the last run met; read after DL_CODE_FAIL.
    // Nothing for a downloader that cannot tell.
    [[nodiscard]] virtual TransferFailure LastFailure() const { return {}; }
};
