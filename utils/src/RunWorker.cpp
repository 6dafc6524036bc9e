#include "utils/RunWorker.h"

#include "platform/Handles.h"
#include "platform/Threads.h"

namespace quibex {

RunWorker::~RunWorker() {
    JoinAll();
}

void RunWorker::JoinAll() {
    current_.reset();
    ended_.reset();
}

void RunWorker::Adopt(std::unique_ptr<Utils::Thread> thread) {
    JoinAll();
    current_ = std::move(thread);
}

bool RunWorker::StartNew(void* parameter, Utils::Thread::Body body) {
    if (current_ && current_->threadId() == platform::CurrentThreadId()) {
        // Called from the ending run's own event: keep its wrapper for later.
        ended_ = std::move(current_);
    } else {
        JoinAll();
    }
    // (An older wrapper kept aside belongs to a thread that has ended or is
    // ending, so replacing it above waits briefly at most.)
    current_ = std::make_unique<Utils::Thread>(parameter, threadName_, std::move(body));
    if (current_->handle() == platform::kNoHandle) {
        current_.reset();
        return false;
    }
    current_->Resume();
    return true;
}

}  // namespace quibex
