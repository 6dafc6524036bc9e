#pragma once
// The worker thread of an object's runs (a downloader, the installer and
// uninstaller runners). A new run normally waits for the previous run's
// thread; when the new run is asked for from inside the ending run's own
// event, that thread cannot be waited for, so it is kept aside and joined
// later, by the next start or by the destructor, from another thread. Used
// by the thread that owns the object and by the ending run's thread, one
// after the other, never at the same time.

#include <memory>
#include <string>

#include "utils/Thread.h"

namespace quibex {

class RunWorker {
public:
    // `threadName` names every worker thread, for debuggers and logs.
    explicit RunWorker(std::wstring threadName = L"ABDEF") : threadName_(std::move(threadName)) {}
    ~RunWorker();
    RunWorker(const RunWorker&) = delete;
    RunWorker& operator=(const RunWorker&) = delete;

    // Replaces the previous worker by a new thread with the worker name running
    // `body(parameter)` and lets it run. False when no thread could be made.
    [[nodiscard]] bool StartNew(void* parameter, Utils::Thread::Body body);
    // Takes over a thread its owner made and resumed, as the current worker.
    void Adopt(std::unique_ptr<Utils::Thread> thread);
    // Waits for every worker still known.
    void JoinAll();

private:
    std::wstring threadName_;
    std::unique_ptr<Utils::Thread> current_;
    std::unique_ptr<Utils::Thread> ended_;
};

}  // namespace quibex
