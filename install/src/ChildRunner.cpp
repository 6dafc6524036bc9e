#include "install/ChildRunner.h"

#include <utility>

#include "install/CommandLines.h"
#include "install/InstallEvents.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace quibex {

namespace {

void Decide(int result, int* decision) {
    if (result != kStatusUndecided) {
        *decision = result;
    }
}

}  // namespace

ChildRunner::ChildRunner(DownloadEventCallback callback, std::wstring threadName)
    : callback_(std::move(callback)), worker_(std::make_unique<RunWorker>(std::move(threadName))) {}

void ChildRunner::StartRun(std::function<void()> run, int failCode) {
    // The body travels with its thread: a run started from inside the
    // ending run's own event leaves the ending one untouched.
    const bool started = worker_->StartNew(nullptr, [run = std::move(run)](void*) -> uint32_t {
        run();
        return 0;
    });
    if (!started) {
        // Without a worker no run would ever end; say so instead of staying silent.
        Send(failCode, kNotStartedValue, L"");
    }
}

void ChildRunner::JoinWorker() {
    worker_.reset();
}

void ChildRunner::Send(int code, double value, const wchar_t* text) const {
    if (callback_) {
        callback_(code, value, text);
    }
}

bool ChildRunner::StartChild(const std::wstring& commandLine, const wchar_t* logTag) {
    child_.reset();
    if (!InstallCommandLines::Fits(commandLine)) {
        // The line carries the runner's own tag, so the macro's literal tag cannot serve.
        Utils::LogStatement(QUIBEX_LOG_PREFIX L"command line of %d characters is too long\r\n",
                            logTag, __LINE__, static_cast<int>(commandLine.size()));
        return false;
    }
    // A line the last run's child left unfinished is not this child's.
    chunks_ = StatusChunks();
    try {
        child_ = std::make_unique<Utils::ChildProcess>();
        child_->Start(commandLine);
    } catch (const Utils::Exception&) {
        child_.reset();
        return false;
    }
    return true;
}

bool ChildRunner::ReadAndParse(int codePage, const Parser& parse, int* decision) {
    char buffer[StatusChunks::kReadBytes];
    uint32_t count = 0;
    if (!child_->ReadOutput(buffer, sizeof buffer, &count)) {
        return false;
    }
    if (*decision != kStatusUndecided) {
        return true;  // read so the child never blocks, but the verdict is in
    }
    std::wstring text = chunks_.Take(buffer, count, codePage);
    if (!text.empty()) {
        Decide(parse(text.c_str()), decision);
    }
    return true;
}

void ChildRunner::ParseRest(int codePage, const Parser& parse, int* decision) {
    std::wstring rest = chunks_.Rest(codePage);
    if (!rest.empty()) {
        Decide(parse(rest.c_str()), decision);
    }
}

Utils::ChildEnding ChildRunner::FinishChild(const wchar_t* logTag) {
    const Utils::ChildEnding ending = child_->WaitForEnd();
    const std::wstring how = ending.Describe();
    if (child_->errorBytes() == 0) {
        Utils::LogStatement(QUIBEX_LOG_PREFIX L"child ended: %s\r\n", logTag, __LINE__, how);
    } else {
        // Standard error is not the status protocol: read in the ANSI code page.
        const std::wstring tail = StatusChunks::Decode(child_->errorTail(), 0);
        Utils::LogStatement(
            QUIBEX_LOG_PREFIX L"child ended: %s; standard error, last %d of %lld bytes:\r\n%s\r\n",
            logTag, __LINE__, how, static_cast<int>(child_->errorTail().size()),
            static_cast<int64_t>(child_->errorBytes()), tail);
    }
    child_->Close();
    child_.reset();
    return ending;
}

}  // namespace quibex
