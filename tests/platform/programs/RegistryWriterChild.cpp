// Writes the registry until it is killed, or a fixed set of values.
//   registry-writer-child <bytes>                 each round stores a counter and a
//       value of <bytes> bytes filled with the counter's low byte, so a reader
//       can tell a whole store from a torn one; prints "ready" after round one
//   registry-writer-child values <prefix> <count> stores <prefix>0 .. <prefix><count-1>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace {

const wchar_t* const kKey = L"Software\\KeltoSoft\\Writer";

int WriteValues(const char* prefix, int count) {
    const std::wstring wide(prefix, prefix + std::char_traits<char>::length(prefix));
    for (int i = 0; i < count; ++i) {
        if (!platform::RegistrySetValue(platform::RegistryRoot::CurrentUser, kKey,
                                        wide + std::to_wstring(i),
                                        platform::RegistryDwordValue(static_cast<uint32_t>(i)))) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "values") {
        return WriteValues(argv[2], std::atoi(argv[3]));
    }
    const size_t blobBytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1 << 20;
    for (uint32_t round = 1;; ++round) {
        platform::RegistryValue blob;
        blob.type = platform::RegistryType::Binary;
        blob.bytes.assign(blobBytes, static_cast<uint8_t>(round & 0xFF));
        // The blob first, then the counter: a reader finds them equal or the
        // blob one round ahead.
        if (!platform::RegistrySetValue(platform::RegistryRoot::CurrentUser, kKey, L"Blob", blob) ||
            !platform::RegistrySetValue(platform::RegistryRoot::CurrentUser, kKey, L"Counter",
                                        platform::RegistryDwordValue(round))) {
            std::fprintf(stderr, "write failed\n");
            return 1;
        }
        if (round == 1) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}
