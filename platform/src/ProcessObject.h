#pragma once
// A child process started by this layer: signalled when it has ended, with
// its exit code in Windows terms. Reaped by whoever asks first; a process
// whose handles are all closed while it runs is reaped later (ReapOrphans),
// so no zombie stays behind.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "KernelObjects.h"

namespace platform::detail {

class ProcessObject : public KernelObject {
public:
    explicit ProcessObject(pid_t pid);
    ~ProcessObject() override;
    ProcessObject(const ProcessObject&) = delete;
    ProcessObject& operator=(const ProcessObject&) = delete;

    uint32_t Wait(uint32_t milliseconds) override;
    int PollDescriptor() const override { return pidfd_; }
    // The exit code, or nullopt while the process runs.
    std::optional<uint32_t> ExitCode();
    // The host signal that ended the process, or nullopt (running, exited,
    // or ended by TerminateProcess).
    std::optional<int> EndingSignal();
    bool Terminate(uint32_t exitCode);
    pid_t pid() const { return pid_; }

private:
    bool Reap(bool block);

    const pid_t pid_;
    int pidfd_ = -1;
    std::mutex mutex_;
    std::optional<uint32_t> exitCode_;
    std::optional<uint32_t> terminationCode_;
    std::optional<int> signal_;
};

// The main thread of a child process: waits and ends with its process.
class ProcessThreadObject : public KernelObject {
public:
    explicit ProcessThreadObject(std::shared_ptr<ProcessObject> process)
        : process_(std::move(process)) {}
    uint32_t Wait(uint32_t milliseconds) override { return process_->Wait(milliseconds); }
    std::optional<uint32_t> ExitCode() { return process_->ExitCode(); }

private:
    std::shared_ptr<ProcessObject> process_;
};

// Collects the exit status of children whose handles were closed early.
void ReapOrphans();
// Hands a child nobody waits for to ReapOrphans.
void ReapLater(pid_t pid);

}  // namespace platform::detail
