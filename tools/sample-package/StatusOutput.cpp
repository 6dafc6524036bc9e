/*
 * Sends status text to standard output, either straight away or held in pending_ and released as
 * 1024-byte bursts with a pause after each. Lines may first pass through iconv to GBK, and
 * position_ counts every byte accepted whether sent or held. The destructor flushes, so the final
 * short burst still goes out.
 */
#include "StatusOutput.h"

#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace quibex::sample {

namespace {

constexpr size_t kBurstBytes = 1024;
// Long enough for the installer to take each burst in a read of its own.
constexpr auto kBurstPause = std::chrono::milliseconds(40);

}  // namespace

bool WriteAll(const std::string& bytes) {
    return WriteAllTo(STDOUT_FILENO, bytes);
}

// Loops over partial writes and retries after EINTR; a write that fails or writes nothing returns
// false, so a caller can stop once the reader has gone.
bool WriteAllTo(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string Utf8ToGbk(const std::string& utf8Text) {
    // When iconv cannot open this conversion, the text is returned unchanged.
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return utf8Text;
    }
    std::string out;
    std::string input = utf8Text;
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        // Output goes through a 256-byte buffer that is appended to out on every round; E2BIG only
        // means the buffer filled, so the loop just continues.
        size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // An unmappable or broken character: skip its bytes, mark it.
            out += '?';
            // Skips the failing byte, then any UTF-8 continuation bytes (10xxxxxx), so one bad
            // multi-byte character yields a single "?".
            do {
                ++in;
                --inLeft;
            } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        }
    }
    iconv_close(cd);
    return out;
}

StatusOutput::~StatusOutput() {
    flush();
}

void StatusOutput::line(const std::string& utf8Text) {
    lines({utf8Text});
}

void StatusOutput::lines(const std::vector<std::string>& utf8Texts) {
    std::string bytes;
    for (const auto& text : utf8Texts) {
        bytes += options_.codePage936 ? Utf8ToGbk(text) : text;
        bytes += '\n';
    }
    // Counted before sending, so the position includes bytes still held for a burst.
    position_ += bytes.size();
    if (!options_.bursts) {
        WriteAll(bytes);
        return;
    }
    pending_ += bytes;
    sendBursts(false);
}

void StatusOutput::flush() {
    sendBursts(true);
}

void StatusOutput::sendBursts(bool all) {
    // Without all, only full bursts leave and the rest waits for more lines: 2500 pending bytes
    // send two bursts and hold 452, which flush sends.
    while (pending_.size() >= kBurstBytes || (all && !pending_.empty())) {
        size_t n = std::min(kBurstBytes, pending_.size());
        WriteAll(pending_.substr(0, n));
        pending_.erase(0, n);
        std::this_thread::sleep_for(kBurstPause);
    }
}

}  // namespace quibex::sample
