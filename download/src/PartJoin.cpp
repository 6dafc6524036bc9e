/*
 * Joins part files by opening the first for appending and streaming each later part into it in
 * blocks. Each file is first checked to be the one its writer held. An optional read-only
 * descriptor on the first part, parked at its old end, reads back each appended block and compares
 * it with what was written. The joined file's identity is taken through the appending descriptor
 * only after every part went in.
 */
#include "PartJoin.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Files.h"

namespace {

// Large blocks: the join is a pass over half the package at most.
constexpr size_t kJoinBlockBytes = 1 << 20;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// The part's file, opened only when it is still the one its writer held.
File Open(const PartFile& part, const char* mode) {
    File file(platform::OpenFile(part.ansiPath.c_str(), mode));
    if (!file) {
        return file;
    }
    // Unbuffered, so each fwrite reaches the file at once and the checker's separate descriptor
    // can read those bytes back straight away.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    std::optional<platform::FileIdentity> opened = platform::IdentifyOpenFile(file.get());
    if (!opened || !opened->SameFile(part.written)) {
        file.reset();
    }
    return file;
}

bool AppendOne(FILE* joined, FILE* checker, FILE* part, std::vector<char>& block,
               std::vector<char>& back) {
    // fread returns 0 both at the end and on error, and the ferror below tells the two apart.
    while (size_t got = std::fread(block.data(), 1, block.size(), part)) {
        if (std::fwrite(block.data(), 1, got, joined) != got) {
            return false;
        }
        // The checker reads exactly as many bytes as were just written, from where the last
        // comparison stopped, so it moves in step with the appends.
        if (checker != nullptr && (std::fread(back.data(), 1, got, checker) != got ||
                                   std::memcmp(block.data(), back.data(), got) != 0)) {
            return false;
        }
    }
    return std::ferror(part) == 0;
}

}  // namespace

bool AppendPartFiles(const std::vector<PartFile>& parts, bool readBack,
                     std::optional<platform::FileIdentity>* joinedFile,
                     const std::function<void(size_t)>& copied) {
    // Cleared first, so that an early refusal leaves no identity behind. An empty list is refused,
    // and a single part succeeds with nothing appended.
    joinedFile->reset();
    if (parts.empty()) {
        return false;
    }
    File joined = Open(parts[0], "ab+");
    if (!joined) {
        return false;
    }
    File checker;
    if (readBack) {
        // Reads the joined file from where the appended bytes begin.
        checker = Open(parts[0], "rb");
        // Seeking to the end before any append leaves the checker at the first byte that will be
        // appended.
        if (!checker || std::fseek(checker.get(), 0, SEEK_END) != 0) {
            return false;
        }
    }
    std::vector<char> block(kJoinBlockBytes);
    std::vector<char> back(readBack ? kJoinBlockBytes : 0);
    bool ok = true;
    for (size_t i = 1; i < parts.size() && ok; ++i) {
        File part = Open(parts[i], "rb");
        // A part that does not open, or is no longer its writer's file, fails the join and ends
        // the loop at its next check.
        ok = part && AppendOne(joined.get(), checker.get(), part.get(), block, back);
        if (part) {
            copied(i);
        }
    }
    if (ok) {
        *joinedFile = platform::IdentifyOpenFile(joined.get());
    }
    // release() hands the stream over, so the deleter does not close it a second time. A failed
    // close fails the join even when every block went in.
    return std::fclose(joined.release()) == 0 && ok;
}
