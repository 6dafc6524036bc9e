#pragma once
// The transfer library's process-wide state (libcurl's global
// initialisation), held for the installer's run. Declared before everything
// that starts transfers, so it is released after them: its release waits
// for analytics' detached upload threads, then cleans libcurl up. libcurl
// itself loads, and is initialised, on the first call into it; no transfer
// starts before that has happened. Main thread only.

class TransferLibrary {
public:
    // libcurl is initialised with CURL_GLOBAL_ALL once it is loaded.
    TransferLibrary();
    ~TransferLibrary();
    TransferLibrary(const TransferLibrary&) = delete;
    TransferLibrary& operator=(const TransferLibrary&) = delete;

    // Whether libcurl loaded and initialised; loads it now when nothing has yet.
    bool ready() const;
    // A second installer leaves without a word: no line at release either.
    void releaseSilently() { silent_ = true; }

private:
    bool silent_ = false;
};
