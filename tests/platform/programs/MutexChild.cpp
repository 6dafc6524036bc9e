// Takes a named mutex and reports "held" or "refused". With "hold" as its
// second argument it keeps the mutex until it is killed; otherwise it ends.
#include <cstdio>
#include <string>

#include "platform/Handles.h"
#include "platform/Mutex.h"
#include "platform/Text.h"
#include "platform/Threads.h"

int main(int argc, char** argv) {
    const std::wstring name = platform::MultiByteToWide(
        argc > 1 ? argv[1] : "D1A547DB89C0BC61_Installer_Quibex", platform::kCodePageUtf8);
    bool exists = false;
    const platform::Handle mutex = platform::CreateNamedMutex(name, &exists);
    if (mutex == platform::kNoHandle) {
        std::printf("failed\n");
        return 2;
    }
    std::printf(exists ? "refused\n" : "held\n");
    std::fflush(stdout);
    if (exists) {
        platform::CloseHandle(mutex);
        return 1;
    }
    if (argc > 2 && std::string(argv[2]) == "hold") {
        platform::Sleep(platform::kInfinite);
    }
    platform::CloseHandle(mutex);
    return 0;
}
