/*
 * Turns a child process's ending into log text: the signal that killed it, or its exit code.
 */
#include "utils/ChildEnding.h"

namespace Utils {

std::wstring ChildEnding::Describe() const {
    if (bySignal) {
        return L"killed by signal " + std::to_wstring(signal);
    }
    return L"exit code " + std::to_wstring(exitCode);
}

}  // namespace Utils
