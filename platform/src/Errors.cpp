/*
 * Keeps one last-error value per thread, starting at success, which LastError reads and
 * SetLastError writes.
 */
#include "platform/Errors.h"

namespace platform {

namespace {
thread_local uint32_t t_lastError = kErrorSuccess;
}

uint32_t LastError() {
    return t_lastError;
}

void SetLastError(uint32_t code) {
    t_lastError = code;
}

}  // namespace platform
