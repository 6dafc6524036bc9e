#pragma once
// A fresh emulated machine for one fuzzer process: a temporary system root
// (removed at exit), and proxy variables that send every address other than
// 127.0.0.1 to a closed local port, so nothing a fuzzed answer names is
// ever reached.

#include <string>

namespace quibex::fuzz {

class FuzzMachine {
public:
    // The machine of this process, made on first use.
    static FuzzMachine& Instance();

    // Host path of the system root.
    const std::string& sysroot() const { return sysroot_; }
    // Host path of a scratch folder inside it.
    const std::string& scratch() const { return scratch_; }

private:
    FuzzMachine();
    ~FuzzMachine();

    std::string sysroot_;
    std::string scratch_;
};

}  // namespace quibex::fuzz
