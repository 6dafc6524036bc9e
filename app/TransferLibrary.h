#pragma once
// The transfer library's process-wide state (libcurl's global
// initialisation), held for the installer's run. Declared before everything
// that starts transfers, so it is released after them: its release waits
// for analytics' detached upload threads, then cleans libcurl up. Main
// thread only.

class TransferLibrary {
public:
    // Initialises libcurl with CURL_GLOBAL_ALL; ready() tells whether it worked.
    TransferLibrary();
    ~TransferLibrary();
    TransferLibrary(const TransferLibrary&) = delete;
    TransferLibrary& operator=(const TransferLibrary&) = delete;

    bool ready() const { return ready_; }
    // A second installer leaves without a word: no line at release either.
    void releaseSilently() { silent_ = true; }

private:
    bool ready_ = false;
    bool silent_ = false;
};
