#pragma once
// What the installer and uninstaller runners share: the worker thread of
// their runs, the event callback, and the hidden child of a run with its
// status output, read in chunks and decoded with the runner's code page.
// The output is read to its end, the verdict's piece of it parsed and what
// follows dropped (the first verdict counts); standard error is drained
// meanwhile and its end goes to the diagnostic log.
// Owned by one runner; after StartRun only the run's worker thread uses it,
// and the owner joins that thread (JoinWorker) before its own fields go.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "download/DownloadEvent.h"
#include "install/StatusChunks.h"
#include "utils/ChildProcess.h"
#include "utils/RunWorker.h"

namespace quibex {

class ChildRunner {
public:
    // The runner's status parser: the result of one piece of text.
    using Parser = std::function<int(const wchar_t* text)>;

    // Given when the run's worker or the child could not be started.
    static constexpr double kNotStartedValue = 2.0;
    // Given when the child ended by a signal or with a non-zero exit code
    // without a verdict; the event's text says how it ended.
    static constexpr double kEndedBadlyValue = 3.0;

    ChildRunner(DownloadEventCallback callback, std::wstring threadName);
    ChildRunner(const ChildRunner&) = delete;
    ChildRunner& operator=(const ChildRunner&) = delete;

    // Starts `run` on a new worker after the previous run's worker has
    // ended; when no worker can be made, sends `failCode` instead, so the
    // run still ends with an event.
    void StartRun(std::function<void()> run, int failCode);
    // Waits for the run's worker; the owner calls it before it goes.
    void JoinWorker();

    void Send(int code, double value, const wchar_t* text) const;

    // Starts the child of a run; false when the command line is too long
    // (logged under `logTag`) or the child cannot be created.
    [[nodiscard]] bool StartChild(const std::wstring& commandLine, const wchar_t* logTag);
    // Reads one chunk of the child's output (blocking) and, while no
    // verdict is in, parses its complete lines; a deciding result goes to
    // `decision`. False at the end of the output.
    bool ReadAndParse(int codePage, const Parser& parse, int* decision);
    // Parses what is left of an unfinished last line; a deciding result
    // goes to `decision`.
    void ParseRest(int codePage, const Parser& parse, int* decision);
    // Reads on until the child has ended, logs how it ended and the end of
    // its standard error under `logTag`, and releases it.
    Utils::ChildEnding FinishChild(const wchar_t* logTag);

private:
    DownloadEventCallback callback_;
    std::unique_ptr<RunWorker> worker_;
    std::unique_ptr<Utils::ChildProcess> child_;
    StatusChunks chunks_;
};

}  // namespace quibex
