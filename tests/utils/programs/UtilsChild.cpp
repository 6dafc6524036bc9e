// A small child program for the process tests. Modes (first argument):
//   silent            writes nothing, exits 0
//   echo TEXT...      writes the texts to standard output, blank-separated
//   stderr TEXT       writes TEXT to standard error only
//   cat               copies standard input to standard output
//   exit N            exits with N
//   length            writes the length of its whole argument list
//   flood N           writes N bytes to standard error, then "done" to output
//   chatter N         writes N bytes to standard output
//   killed            ends by SIGKILL after writing "dying" to output

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "silent";
    if (mode == "echo") {
        for (int i = 2; i < argc; ++i) {
            std::printf(i > 2 ? " %s" : "%s", argv[i]);
        }
        return 0;
    }
    if (mode == "stderr" && argc > 2) {
        std::fprintf(stderr, "%s", argv[2]);
        return 0;
    }
    if (mode == "cat") {
        int c;
        while ((c = std::getchar()) != EOF) {
            std::putchar(c);
        }
        return 0;
    }
    if (mode == "exit" && argc > 2) {
        return std::atoi(argv[2]);
    }
    if ((mode == "flood" || mode == "chatter") && argc > 2) {
        std::FILE* stream = mode == "flood" ? stderr : stdout;
        const std::string line(63, 'x');
        size_t left = std::strtoull(argv[2], nullptr, 10);
        while (left > 0) {
            const size_t n = left < 64 ? left : 64;
            std::fwrite((line + "\n").data(), 1, n, stream);
            left -= n;
        }
        std::fflush(stream);
        if (mode == "flood") {
            std::printf("done");
        }
        return 0;
    }
    if (mode == "killed") {
        std::printf("dying");
        std::fflush(stdout);
        kill(getpid(), SIGKILL);
        pause();
    }
    if (mode == "length") {
        size_t total = 0;
        for (int i = 2; i < argc; ++i) {
            total += std::strlen(argv[i]);
        }
        std::printf("%zu", total);
        return 0;
    }
    return 0;
}
