#pragma once
// The transfer library's process-wide state (libcurl's global
// initialisation), held for the installer's run. Declared before everything
// that starts transfers, so it is released after them: its release waits
// for analytics' detached upload threads, then cleans libcurl up. libcurl
// loads and initialises on a thread meanwhile; no transfer starts before
// that has happened. Main thread only.

class TransferLibrary {
public:
    // Starts loading libcurl and initialising it with CURL_GLOBAL_ALL.
    TransferLibrary();
    ~TransferLibrary();
    TransferLibrary(const TransferLibrary&) = delete;
    TransferLibrary& operator=(const TransferLibrary&) = delete;

    // Whether libcurl loaded and initialised; waits for it.
    bool ready() const;
    // A second installer leaves without a word: no line at release either.
    void releaseSilently() { silent_ = true; }

private:
    bool silent_ = false;
};
