/*
 * Creates the process's machine once. A uniquely named folder under /dev/shm or the temp directory
 * becomes the system root, exported as QUIBEX_SYSROOT with a drive_c/fuzz scratch folder inside
 * it. Proxy variables aim outside traffic at a closed port, and the static's destructor removes
 * the folder at exit.
 */
#include "FuzzMachine.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace quibex::fuzz {

namespace {
constexpr const char* kClosedProxy = "http://127.0.0.1:9";
}

FuzzMachine& FuzzMachine::Instance() {
    static FuzzMachine machine;
    return machine;
}

FuzzMachine::FuzzMachine() {
    // Memory-backed when the host has it: every profile write is flushed.
    std::error_code noShm;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", noShm)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::random_device random;
    // create_directory returns false for a name that already exists, so a clash draws a new
    // number; after 100 clashes, construction throws.
    for (int attempt = 0; attempt < 100 && sysroot_.empty(); ++attempt) {
        std::filesystem::path candidate = base / ("quibex-fuzz-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            sysroot_ = candidate.string();
        }
    }
    if (sysroot_.empty()) {
        throw std::runtime_error("no temporary system root");
    }
    scratch_ = sysroot_ + "/drive_c/fuzz";
    std::filesystem::create_directories(scratch_);
    setenv("QUIBEX_SYSROOT", sysroot_.c_str(), 1);
    unsetenv("QUIBEX_DEBUG_OUTPUT");
    for (const char* name :
         {"http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) {
        setenv(name, kClosedProxy, 1);
    }
    setenv("NO_PROXY", "127.0.0.1", 1);
    setenv("no_proxy", "127.0.0.1", 1);
}

FuzzMachine::~FuzzMachine() {
    std::error_code ignored;
    std::filesystem::remove_all(sysroot_, ignored);
}

}  // namespace quibex::fuzz
