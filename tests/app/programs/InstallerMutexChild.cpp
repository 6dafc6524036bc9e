// Holds the installer's single-instance mutex, the way a running installer
// does, until the file named by its argument appears (or it is killed).
// Prints "held" once it holds the mutex, "busy" when another holds it.

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Handles.h"
#include "platform/Mutex.h"
#include "platform/Threads.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: installer-mutex-child RELEASE-FILE\n");
        return 2;
    }
    bool alreadyExists = false;
    const platform::Handle mutex =
        platform::CreateNamedMutex(L"D1A547DB89C0BC61_Installer_Quibex", &alreadyExists);
    if (mutex == platform::kNoHandle || alreadyExists) {
        std::printf("busy\n");
        std::fflush(stdout);
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (!std::filesystem::exists(argv[1])) {
        platform::Sleep(10);
    }
    platform::CloseHandle(mutex);
    return 0;
}
