#pragma once
// How a child process ended, and the rule every runner of children follows:
// a child killed by a signal, or one that exits with a non-zero code, has
// failed, whatever it printed before.

#include <cstdint>
#include <string>

#include "platform/Process.h"

namespace Utils {

struct ChildEnding {
    bool bySignal = false;
    int signal = 0;
    uint32_t exitCode = 0;

    static ChildEnding From(const platform::ProcessEnding& ending) {
        return ChildEnding{ending.bySignal, ending.signal, ending.exitCode};
    }
    bool Failed() const { return bySignal || exitCode != 0; }
    // "killed by signal 9", "exit code 3".
    std::wstring Describe() const;
};

}  // namespace Utils
