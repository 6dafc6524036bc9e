#pragma once
// Status lines on standard output, the way a Quibex package reports to its
// installer: "Key=value" lines, written unbuffered so the installer sees each
// step as it happens. Lines can be re-encoded to code page 936 and the whole
// stream can be sent in exact 1024-byte bursts.

#include <string>
#include <vector>

namespace quibex::sample {

class StatusOutput {
public:
    struct Options {
        bool codePage936 = false;  // re-encode every line from UTF-8 to GBK
        bool bursts = false;       // collect and send exact 1024-byte blocks
    };
    explicit StatusOutput(Options options) : options_(options) {}
    ~StatusOutput();
    StatusOutput(const StatusOutput&) = delete;
    StatusOutput& operator=(const StatusOutput&) = delete;

    // One line (given in UTF-8, without its line feed).
    void line(const std::string& utf8Text);
    // Several lines in one write, so that a reader gets them in one piece.
    void lines(const std::vector<std::string>& utf8Texts);
    // Sends what bursts still hold (the last, shorter burst).
    void flush();
    // Bytes of the stream so far, sent or held.
    size_t position() const { return position_; }

private:
    void sendBursts(bool all);

    Options options_;
    std::string pending_;
    size_t position_ = 0;
};

// Writes all bytes to standard output; false when the reader has gone.
bool WriteAll(const std::string& bytes);
// The same on any descriptor (standard error, for the flooding child).
bool WriteAllTo(int fd, const std::string& bytes);
// UTF-8 to GBK; characters GBK lacks become "?".
std::string Utf8ToGbk(const std::string& utf8Text);

}  // namespace quibex::sample
