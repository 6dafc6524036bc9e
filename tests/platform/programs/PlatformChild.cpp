// A child program for the process tests: what it does is named by its first
// argument.
//   print <text>      writes the text to standard output
//   stderr <text>     writes the text to standard error
//   silent            writes nothing
//   exit <code>       ends with the exit code
//   echo              copies standard input to standard output until its end
//   sleep <ms>        sleeps, then ends
//   cmdline           prints its Windows command line, then each argument in []
//   env <name>        prints the variable as the installer sees it, or (none)
//   cwd               prints its current folder as a Windows path
//   cwdto <file>      writes its current folder and arguments into a host file
//   fds               prints how many descriptors above 2 it inherited
//   signal <n>        ends by the signal n
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Threads.h"

namespace {

int CountInheritedDescriptors() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return -1;
    }
    const int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        if (entry->d_name[0] != '.' && fd > 2 && fd != own) {
            ++count;
        }
    }
    closedir(dir);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 64;
    }
    const std::string mode = argv[1];
    const char* arg = argc > 2 ? argv[2] : "";
    if (mode == "print") {
        std::fputs(arg, stdout);
    } else if (mode == "stderr") {
        std::fputs(arg, stderr);
    } else if (mode == "silent") {
    } else if (mode == "exit") {
        return std::atoi(arg);
    } else if (mode == "echo") {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
            std::fwrite(buffer, 1, n, stdout);
        }
    } else if (mode == "sleep") {
        platform::Sleep(static_cast<uint32_t>(std::atol(arg)));
    } else if (mode == "cmdline") {
        const std::wstring line = platform::CurrentCommandLine();
        std::printf("%s\n", platform::WideToUtf8(line).c_str());
        for (const auto& part : platform::SplitCommandLine(line)) {
            std::printf("[%s]\n", platform::WideToUtf8(part).c_str());
        }
    } else if (mode == "env") {
        auto value = platform::GetEnvironmentVariable(
            platform::MultiByteToWide(arg, platform::kCodePageUtf8));
        std::printf("%s", value ? platform::WideToUtf8(*value).c_str() : "(none)");
    } else if (mode == "cwd") {
        std::printf("%s", platform::WideToUtf8(
                              platform::FromHostPath(std::filesystem::current_path().string()))
                              .c_str());
    } else if (mode == "cwdto") {
        const std::string temporary = std::string(arg) + ".tmp";
        if (FILE* out = std::fopen(temporary.c_str(), "w")) {
            std::fprintf(out, "%s",
                         platform::WideToUtf8(
                             platform::FromHostPath(std::filesystem::current_path().string()))
                             .c_str());
            for (int i = 3; i < argc; ++i) {
                std::fprintf(out, " %s", argv[i]);
            }
            std::fclose(out);
            std::rename(temporary.c_str(), arg);
        }
    } else if (mode == "signal" && argc > 2) {
        signal(std::atoi(argv[2]), SIG_DFL);
        kill(getpid(), std::atoi(argv[2]));
        pause();
    } else if (mode == "fds") {
        std::printf("%d", CountInheritedDescriptors());
    } else {
        return 64;
    }
    return 0;
}
