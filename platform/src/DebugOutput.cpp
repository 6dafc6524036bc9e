/*
 * Writes debug text to the place named by the host variable QUIBEX_DEBUG_OUTPUT: "-" means
 * standard error, any other non-empty value is a file that is appended to, and an unset or empty
 * value drops the text. Both entry points cut the text at its first zero and turn it into UTF-8
 * before Emit writes it. IsDebugOutputAttached applies the same test that Emit makes first.
 */
#include "platform/DebugOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Machine.h"
#include "TextCodec.h"
#include "platform/Text.h"

namespace platform {

namespace {

// One write() per text: with O_APPEND the kernel keeps each whole, so texts
// from several threads or processes never mix.
void WriteWhole(int fd, const std::string& bytes) {
    size_t done = 0;
    // Loops because write may accept only part of the bytes. EINTR is retried, and any other error
    // drops the rest of the text.
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void Emit(const std::string& utf8) {
    const char* target = detail::HostVariable("QUIBEX_DEBUG_OUTPUT");
    if (target == nullptr || target[0] == '\0' || utf8.empty()) {
        return;
    }
    if (std::strcmp(target, "-") == 0) {
        WriteWhole(STDERR_FILENO, utf8);
        return;
    }
    // The file is opened and closed for each text and created with 0644 before the umask. If it
    // cannot be opened, the text is dropped without any error.
    const int fd = open(target, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    WriteWhole(fd, utf8);
    close(fd);
}

}  // namespace

void OutputDebugText(std::wstring_view text) {
    // OutputDebugString stops at the first zero.
    text = text.substr(0, text.find(L'\0'));
    Emit(detail::WideToUtf8Lossy(text));
}

void OutputDebugTextNarrow(std::string_view ansiText) {
    ansiText = ansiText.substr(0, ansiText.find('\0'));
    // The round trip through wide text replaces invalid UTF-8 sequences, so the bytes written are
    // always valid UTF-8.
    if (AnsiCodePage() == kCodePageUtf8) {
        Emit(detail::WideToUtf8Lossy(detail::Utf8ToWideLossy(ansiText)));
        return;
    }
    std::wstring wide = MultiByteToWide(ansiText, kCodePageAnsi);
    // An empty result from the code-page conversion (failed, or empty input) falls back to reading
    // the bytes as UTF-8.
    Emit(wide.empty() ? detail::WideToUtf8Lossy(detail::Utf8ToWideLossy(ansiText))
                      : detail::WideToUtf8Lossy(wide));
}

bool IsDebugOutputAttached() {
    const char* target = detail::HostVariable("QUIBEX_DEBUG_OUTPUT");
    return target != nullptr && target[0] != '\0';
}

}  // namespace platform
