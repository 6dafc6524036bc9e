#pragma once
// Reads a fuzzer's input as a sequence of small decisions and byte strings,
// so one input can describe several values (a file and a value to write, a
// stream and the sizes of its reads). Past the end every read gives zero or
// an empty string: any input is a valid description.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quibex::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    bool empty() const { return rest_.empty(); }
    uint8_t Byte();
    // A number in [low, high].
    uint32_t Range(uint32_t low, uint32_t high);
    // Bytes up to the next `separator` (dropped), or all that remain.
    std::string_view Until(char separator);
    std::string_view Rest();

private:
    std::string_view rest_;
};

// Every two bytes one UTF-16 unit, as the installer's wide texts hold them.
std::wstring WideUnits(std::string_view bytes);
// Bytes read as UTF-8 (invalid sequences as U+FFFD).
std::wstring WideFromUtf8(std::string_view bytes);
std::string Utf8FromWide(std::wstring_view text);

// Stops the run with a message libFuzzer records as a finding.
[[noreturn]] void PropertyFailed(const char* target, const std::string& what);

}  // namespace quibex::fuzz

#define QUIBEX_FUZZ_CHECK(target, condition, what)        \
    do {                                                  \
        if (!(condition)) {                               \
            ::quibex::fuzz::PropertyFailed(target, what); \
        }                                                 \
    } while (false)
