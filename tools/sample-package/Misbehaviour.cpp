/*
 * Carries out the fault modes that strain the parent's pipes and process handling: large writes to
 * standard error or to the status output, draining standard input, and ending by SIGKILL. Output
 * is built by repeating one line into a block and sending it block by block through WriteAllTo or
 * WriteAll, stopping at the first failed write.
 */
#include "Misbehaviour.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "StatusOutput.h"

namespace quibex::sample {

namespace {

// More than any reader takes in one piece with the verdict (its read plus a
// cut line it held back).
constexpr size_t kFillerBytes = 16 * 1024;
constexpr size_t kBlockBytes = 64 * 1024;

std::string Repeated(const std::string& line, size_t bytes) {
    std::string block;
    // Only whole copies of the line fit, so the block can fall short of `bytes`.
    while (block.size() + line.size() <= bytes) {
        block += line;
    }
    return block;
}

}  // namespace

void FloodStandardError(size_t bytes) {
    const std::string block =
        Repeated("trace: copying files, nothing to worry about ..................\n", kBlockBytes);
    // Counts whole blocks, so the total written can exceed `bytes` by less than one block.
    for (size_t sent = 0; sent < bytes; sent += block.size()) {
        if (!WriteAllTo(STDERR_FILENO, block)) {
            return;
        }
    }
    WriteAllTo(STDERR_FILENO, "trace: the last line of standard error\n");
}

void ReadStandardInputToEnd() {
    char buffer[4096];
    while (true) {
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Reads interrupted by a signal are retried; end of input or any other error stops the
        // loop.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
    }
}

void ChatterAfterVerdict(size_t bytes) {
    if (!WriteAll(Repeated("Note=" + std::string(58, '.') + "\n", kFillerBytes))) {
        return;
    }
    const std::string block =
        Repeated("Progress=0.5\nError=late words after the verdict\nState=Fail\n", kBlockBytes);
    for (size_t sent = 0; sent < bytes; sent += block.size()) {
        if (!WriteAll(block)) {
            return;
        }
    }
}

void DieBySignal() {
    ::kill(::getpid(), SIGKILL);
    ::pause();
    // Reached only if the signal did not end the process; it then exits with 137, the 128 + 9 that
    // shells report for a death by SIGKILL.
    _exit(137);
}

}  // namespace quibex::sample
