#pragma once
// Turns the bytes a runner reads from a child's standard output into text
// for the status parser. A read that filled the whole buffer usually cut its
// last line; that part is held and put in front of the next read, so a line
// (and a multi-byte character) is never parsed in two halves. Each read is
// taken up to its first zero byte and never beyond the bytes read.

#include <cstdint>
#include <string>
#include <string_view>

class StatusChunks {
public:
    static constexpr uint32_t kReadBytes = 1024;

    // Text of complete lines to parse now, decoded with `codePage`.
    std::wstring Take(const char* bytes, uint32_t count, int codePage);
    // Whatever is still held (at the end of the output), decoded.
    std::wstring Rest(int codePage);

    // Decodes bytes of the child's code page. Lines the code page cannot
    // decode keep their ASCII characters (the keys) instead of vanishing
    // with the rest of the chunk.
    static std::wstring Decode(std::string_view bytes, int codePage);
    // Whether text of `codePage` can be decoded on this machine at all.
    static bool CanDecode(int codePage);

private:
    // The longest cut line held back; beyond it the bytes are parsed as they are.
    static constexpr size_t kMaxHeldBytes = 4 * kReadBytes;
    std::string held_;
};
