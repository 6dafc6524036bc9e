// Quibex.exe of the sample package: runs until it is closed (a signal, or a
// "Quibex.quit" file beside it) and leaves a trace of each run in
// "Quibex.trace" beside it.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

#include "SelfPath.h"

namespace {

// Written only by the signal handler and read by the wait loop in main; the volatile sig_atomic_t
// type keeps that write allowed inside a handler.
volatile sig_atomic_t g_closeRequested = 0;

// Handler for SIGTERM, SIGINT and SIGHUP; it only sets the flag, so the loop sees the close
// request within one 50 ms sleep.
void OnClose(int) {
    g_closeRequested = 1;
}

// Returns the folder of the first candidate whose name ends in ".exe" or ".EXE", so a loader path
// is passed over: candidates "/lib/ld-linux.so.2" and "/pkg/Quibex.exe" give "/pkg".
std::filesystem::path OwnFolder(const char* argv0) {
    auto candidates = quibex::sample::SelfPathCandidates(argv0);
    for (const auto& candidate : candidates) {
        std::string name = candidate.filename().string();
        if (name.size() > 4 &&
            (name.substr(name.size() - 4) == ".exe" || name.substr(name.size() - 4) == ".EXE")) {
            return candidate.parent_path();
        }
    }
    // With no ".exe" candidate, falls back to the first candidate's folder, or to the current
    // directory when there are no candidates at all.
    return candidates.empty() ? std::filesystem::current_path() : candidates.front().parent_path();
}

void Trace(const std::filesystem::path& folder, const std::string& line) {
    // Reopened in append mode for each line, so traces of several runs pile up and each line is
    // written out when the stream closes at the end of this call.
    std::ofstream trace(folder / "Quibex.trace", std::ios::app);
    trace << line << " pid=" << getpid() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Zero-filled, so the mask is empty and no flags are set.
    struct sigaction action = {};
    action.sa_handler = OnClose;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    std::filesystem::path folder = OwnFolder(argc > 0 ? argv[0] : nullptr);
    std::string arguments;
    for (int i = 1; i < argc; ++i) {
        // Joins the arguments with single blanks: "a" and "b c" become "a b c".
        arguments += std::string(i > 1 ? " " : "") + argv[i];
    }
    Trace(folder, "started args=[" + arguments + "]");

    auto until = std::chrono::steady_clock::time_point::max();
    if (const char* seconds = std::getenv("QUIBEX_SAMPLE_PRODUCT_SECONDS")) {
        // atoi gives 0 for text that is not a number, so the deadline is now and the loop below
        // ends without sleeping.
        until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(seconds));
    }
    std::error_code error;
    // The error-code form of exists does not throw; a failed check counts as no quit file.
    while (g_closeRequested == 0 && !std::filesystem::exists(folder / "Quibex.quit", error) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Trace(folder, "stopped");
    return 0;
}
