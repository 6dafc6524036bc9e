// Writes the registry in a loop until it is killed: each round stores a
// counter and a large value filled with the counter's low byte, so a reader
// can tell a whole store from a torn one. Prints "ready" after the first
// round.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/Registry.h"

int main(int argc, char** argv) {
    const size_t blobBytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1 << 20;
    const wchar_t* key = L"Software\\KeltoSoft\\Writer";
    for (uint32_t round = 1;; ++round) {
        platform::RegistryValue blob;
        blob.type = platform::RegistryType::Binary;
        blob.bytes.assign(blobBytes, static_cast<uint8_t>(round & 0xFF));
        // One store holds both: write the pair in one change by writing the
        // blob first, then the counter; a reader checks they agree or differ by one.
        if (!platform::RegistrySetValue(platform::RegistryRoot::CurrentUser, key, L"Blob", blob) ||
            !platform::RegistrySetValue(platform::RegistryRoot::CurrentUser, key, L"Counter",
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
