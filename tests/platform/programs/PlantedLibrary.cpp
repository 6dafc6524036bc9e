// A host shared object planted in the emulated system folder under a Windows
// library's name. Were it ever loaded, its constructor would leave a mark in
// the file named by QUIBEX_PLANTED_MARK.

#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void LeaveMark() {
    if (const char* mark = std::getenv("QUIBEX_PLANTED_MARK")) {
        if (std::FILE* file = std::fopen(mark, "w")) {
            std::fputs("loaded", file);
            std::fclose(file);
        }
    }
}

}  // namespace
